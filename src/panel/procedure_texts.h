#pragma once

#include "panel/display_menu_texts.h"

namespace vantiro {
// The texts of procedures in the panel, in its two languages (English in
// UTF-8, Chinese in GBK, as the display's menu keeps them).

// 录制规程…
inline constexpr MenuText kRecordProcedureText{"Record procedure\xE2\x80\xA6",
                                               "\xC2\xBC\xD6\xC6\xB9\xE6\xB3\xCC\xA1\xAD"};
// 停止录制规程
inline constexpr MenuText kStopRecordingProcedureText{
    "Stop recording procedure", "\xCD\xA3\xD6\xB9\xC2\xBC\xD6\xC6\xB9\xE6\xB3\xCC"};
// 运行规程…
inline constexpr MenuText kRunProcedureText{"Run procedure\xE2\x80\xA6",
                                            "\xD4\xCB\xD0\xD0\xB9\xE6\xB3\xCC\xA1\xAD"};
// 规程正在运行：按键和端口暂由规程使用
inline constexpr MenuText kProcedureRunningText{
    "A procedure is running: the keys and the port are its own until it ends",
    "\xB9\xE6\xB3\xCC\xD5\xFD\xD4\xDA\xD4\xCB\xD0\xD0\xA3\xBA\xB0\xB4\xBC\xFC\xBA\xCD\xB6\xCB\xBF"
    "\xDA\xD4\xDD\xD3\xC9\xB9\xE6\xB3\xCC\xCA\xB9\xD3\xC3"};
// 文件
inline constexpr MenuText kProcedureFileText{"File", "\xCE\xC4\xBC\xFE"};
// 选择…
inline constexpr MenuText kChooseText{"Choose\xE2\x80\xA6", "\xD1\xA1\xD4\xF1\xA1\xAD"};
// 参数（每行 名称=值）
inline constexpr MenuText kParamsText{
    "Values for params (NAME=VALUE, one a line)",
    "\xB2\xCE\xCA\xFD\xA3\xA8\xC3\xBF\xD0\xD0\x20\xC3\xFB\xB3\xC6\x3D\xD6\xB5\xA3\xA9"};
// 运行
inline constexpr MenuText kRunText{"Run", "\xD4\xCB\xD0\xD0"};
// 停止
inline constexpr MenuText kStopText{"Stop", "\xCD\xA3\xD6\xB9"};
// 第%1步，第%2行：%3 — %4 秒
inline constexpr MenuText kProgressText{
    "Step %1, line %2: %3 \xE2\x80\x94 %4 s",
    "\xB5\xDA%1\xB2\xBD\xA3\xAC\xB5\xDA%2\xD0\xD0\xA3\xBA%3 \xA1\xAA %4 \xC3\xEB"};

// 报告文件夹（可选）
inline constexpr MenuText kReportFolderText{
    "Reports to (a folder; none when empty)",
    "\xB1\xA8\xB8\xE6\xCE\xC4\xBC\xFE\xBC\xD0\xA3\xA8\xBF\xC9\xD1\xA1\xA3\xA9"};

// What the error box says when a recorded procedure cannot be written; %1 is
// the file, %2 the reason. English in either language, as the others.
inline constexpr char kProcedureFailedText[] = "Cannot write the procedure to %1: %2";

}  // namespace vantiro
