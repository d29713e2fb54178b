/*
 * Picks the wording for a port that will not open. PortProblemTextFor maps the kind of refusal to
 * an English and a Chinese text, and PortProblemTip sets these into the frame sentences kept here.
 * The two languages are built differently: the English texts are plain advice that follows the
 * port's own words, while the Chinese ones name the subject themselves and stand before those
 * words. The Chinese bytes must go through FromGbk before any marker is filled.
 */
#pragma once

#include "link/transport.h"

namespace vantiro {
// Why the port cannot be opened, as the display's tool tip tells it: in
// English, the port's own words and then what to do; in Chinese (GBK, as
// the program keeps its Chinese texts), what stands in the way and what to
// do, with the port's own words after them for the names and commands they
// hold.
struct PortProblemText {
    // Holds no marker: it is appended as it stands, so a %1 put here would reach the user
    // unfilled.
    const char* english;  // what to do
    // Each text needs its %1, as the caller fills it whatever the kind: with the refusal's
    // subject, or with the port's name, such as COM3, when the status gives none.
    const char* chinese;  // %1: what it is about; what to do
};

// Can't open %1: %2 / 无法打开 %1：%2
inline constexpr char kCantOpenEnglish[] = "Can't open %1: %2.";
// %1 is the port and %2 the whole Chinese text with its own %1 already filled; in the English
// frame %2 is the port's own words.
inline constexpr char kCantOpenChinese[] = "\xCE\xDE\xB7\xA8\xB4\xF2\xBF\xAA %1\xA3\xBA%2";
// The panel tries again every second. / 面板每秒重试一次。
inline constexpr char kRetriedEnglish[] = "The panel tries again every second.";
// A hex escape swallows every hex digit after it, so a text that goes on with a digit or a letter
// from A to F must start a new literal there.
inline constexpr char kRetriedChinese[] =
    "\xC3\xE6\xB0\xE5\xC3\xBF\xC3\xEB\xD6\xD8\xCA\xD4\xD2\xBB\xB4\xCE\xA1\xA3";
// 详细信息：%1
inline constexpr char kDetailChinese[] = "\xCF\xEA\xCF\xB8\xD0\xC5\xCF\xA2\xA3\xBA%1";

// The result points at string literals, which last as long as the program, so it can be copied and
// kept.
inline PortProblemText PortProblemTextFor(PortRefusal kind) {
    switch (kind) {
        // %1 不存在（未插上？）。请插上转换器，或在通讯设置（T 形工具）中选择其他端口。
        case PortRefusal::absent:
            return {
                "Plug the adapter in, or choose another port in the communication setup (the "
                "T-shaped tool).",
                "%1 "
                "\xB2\xBB\xB4\xE6\xD4\xDA\xA3\xA8\xCE\xB4\xB2\xE5\xC9\xCF\xA3\xBF\xA3\xA9\xA1\xA3"
                "\xC7\xEB\xB2\xE5\xC9\xCF\xD7\xAA\xBB\xBB\xC6\xF7\xA3\xAC\xBB\xF2\xD4\xDA\xCD\xA8"
                "\xD1\xB6\xC9\xE8\xD6\xC3\xA3\xA8T "
                "\xD0\xCE\xB9\xA4\xBE\xDF\xA3\xA9\xD6\xD0\xD1\xA1\xD4\xF1\xC6\xE4\xCB\xFB\xB6\xCB"
                "\xBF\xDA\xA1\xA3"};
        // %1 正被其他程序占用。请关闭占用它的程序，或在通讯设置中选择其他端口。
        case PortRefusal::busy:
            // "Named above" counts on the English tip putting the port's own words on the line
            // before this one.
            return {
                "Close the program that holds it (named above), or choose another port in the "
                "communication setup.",
                "%1 "
                "\xD5\xFD\xB1\xBB\xC6\xE4\xCB\xFB\xB3\xCC\xD0\xF2\xD5\xBC\xD3\xC3\xA1\xA3\xC7\xEB"
                "\xB9\xD8\xB1\xD5\xD5\xBC\xD3\xC3\xCB\xFC\xB5\xC4\xB3\xCC\xD0\xF2\xA3\xAC\xBB\xF2"
                "\xD4\xDA\xCD\xA8\xD1\xB6\xC9\xE8\xD6\xC3\xD6\xD0\xD1\xA1\xD4\xF1\xC6\xE4\xCB\xFB"
                "\xB6\xCB\xBF\xDA\xA1\xA3"};
        // 当前用户无权打开 %1。请加入下面所述的用户组并重新登录，或请管理员授权。
        case PortRefusal::noPermission:
            // The two languages point in opposite directions: the English says "above" and the
            // Chinese "below", because the port's own words open the English tip and close the
            // Chinese one. Changing the order in PortProblemTip means changing both texts.
            return {
                "Get the right to use it: join the group named above and log in again, or ask an "
                "administrator.",
                "\xB5\xB1\xC7\xB0\xD3\xC3\xBB\xA7\xCE\xDE\xC8\xA8\xB4\xF2\xBF\xAA "
                "%1\xA1\xA3\xC7\xEB\xBC\xD3\xC8\xEB\xCF\xC2\xC3\xE6\xCB\xF9\xCA\xF6\xB5\xC4\xD3\xC3"
                "\xBB\xA7\xD7\xE9\xB2\xA2\xD6\xD8\xD0\xC2\xB5\xC7\xC2\xBC\xA3\xAC\xBB\xF2\xC7\xEB"
                "\xB9\xDC\xC0\xED\xD4\xB1\xCA\xDA\xC8\xA8\xA1\xA3"};
        // %1 不接受这些线路设置。请在通讯设置中选择其他设置。
        case PortRefusal::settingsRefused:
            // The one kind for which PortProblemTip leaves out the sentence about trying again.
            // The literals are joined before use, so a two-byte character may be split between two
            // of them, as it is here.
            return {"Choose other line settings in the communication setup.",
                    "%1 "
                    "\xB2\xBB\xBD\xD3\xCA\xDC\xD5\xE2\xD0\xA9\xCF\xDF\xC2\xB7\xC9\xE8\xD6\xC3\xA1"
                    "\xA3\xC7\xEB\xD4\xDA\xCD\xA8\xD1\xB6\xC9\xE8\xD6\xC3\xD6\xD0\xD1\xA1\xD4\xF1"
                    "\xC6\xE4\xCB\xFB\xC9\xE8\xD6\xC3\xA1\xA3"};
        // %1 拒绝连接。请启动设备服务器，或改正端口条目中的地址和端口号。
        case PortRefusal::refused:
            return {
                "Start the device server, or correct the address and port in the port's entry.",
                "%1 "
                "\xBE\xDC\xBE\xF8\xC1\xAC\xBD\xD3\xA1\xA3\xC7\xEB\xC6\xF4\xB6\xAF\xC9\xE8\xB1\xB8"
                "\xB7\xFE\xCE\xF1\xC6\xF7\xA3\xAC\xBB\xF2\xB8\xC4\xD5\xFD\xB6\xCB\xBF\xDA\xCC\xF5"
                "\xC4\xBF\xD6\xD0\xB5\xC4\xB5\xD8\xD6\xB7\xBA\xCD\xB6\xCB\xBF\xDA\xBA\xC5\xA1\xA3"};
        // 找不到设备服务器 %1。请改正端口条目中的服务器名称，或检查网络的域名服务。
        case PortRefusal::hostNotFound:
            // In the Chinese text %1 follows the words for the device server, so the subject has
            // to be the server's name for the sentence to read right.
            return {
                "Correct the server's name in the port's entry, or check the network's name "
                "service.",
                "\xD5\xD2\xB2\xBB\xB5\xBD\xC9\xE8\xB1\xB8\xB7\xFE\xCE\xF1\xC6\xF7 "
                "%1\xA1\xA3\xC7\xEB\xB8\xC4\xD5\xFD\xB6\xCB\xBF\xDA\xCC\xF5\xC4\xBF\xD6\xD0\xB5\xC4"
                "\xB7\xFE\xCE\xF1\xC6\xF7\xC3\xFB\xB3\xC6\xA3\xAC\xBB\xF2\xBC\xEC\xB2\xE9\xCD\xF8"
                "\xC2\xE7\xB5\xC4\xD3\xF2\xC3\xFB\xB7\xFE\xCE\xF1\xA1\xA3"};
        // 无法连接设备服务器 %1。请检查它是否已开启，并可通过网络访问。
        case PortRefusal::unreachable:
            return {
                "Check that the device server is switched on and reachable over the network.",
                "\xCE\xDE\xB7\xA8\xC1\xAC\xBD\xD3\xC9\xE8\xB1\xB8\xB7\xFE\xCE\xF1\xC6\xF7 "
                "%1\xA1\xA3\xC7\xEB\xBC\xEC\xB2\xE9\xCB\xFC\xCA\xC7\xB7\xF1\xD2\xD1\xBF\xAA\xC6\xF4"
                "\xA3\xAC\xB2\xA2\xBF\xC9\xCD\xA8\xB9\xFD\xCD\xF8\xC2\xE7\xB7\xC3\xCE\xCA\xA1\xA3"};
        // 端口条目 %1 无效。请改正该条目，或在通讯设置中重新设置端口地址（右击端口列表）。
        case PortRefusal::malformedEntry:
            // Here %1 follows the words for the port entry, so the sentence speaks of the entry
            // and not of the device behind it.
            return {
                "Correct the entry, or set the port's address again in the communication setup "
                "(right-click the port list).",
                "\xB6\xCB\xBF\xDA\xCC\xF5\xC4\xBF %1 "
                "\xCE\xDE\xD0\xA7\xA1\xA3\xC7\xEB\xB8\xC4\xD5\xFD\xB8\xC3\xCC\xF5\xC4\xBF\xA3\xAC"
                "\xBB\xF2\xD4\xDA\xCD\xA8\xD1\xB6\xC9\xE8\xD6\xC3\xD6\xD0\xD6\xD8\xD0\xC2\xC9\xE8"
                "\xD6\xC3\xB6\xCB\xBF\xDA\xB5\xD8\xD6\xB7\xA3\xA8\xD3\xD2\xBB\xF7\xB6\xCB\xBF\xDA"
                "\xC1\xD0\xB1\xED\xA3\xA9\xA1\xA3"};
        // Kinds without a case get the general advice below. Because of this default a compiler's
        // usual switch warning stays silent about a new kind, so its text has to be remembered by
        // hand.
        default: break;
    }
    // %1 无法打开。请在通讯设置中检查端口及其设置。
    return {"Check the port and its settings in the communication setup.",
            "%1 "
            "\xCE\xDE\xB7\xA8\xB4\xF2\xBF\xAA\xA1\xA3\xC7\xEB\xD4\xDA\xCD\xA8\xD1\xB6\xC9\xE8\xD6"
            "\xC3\xD6\xD0\xBC\xEC\xB2\xE9\xB6\xCB\xBF\xDA\xBC\xB0\xC6\xE4\xC9\xE8\xD6\xC3\xA1\xA3"};
}

}  // namespace vantiro
