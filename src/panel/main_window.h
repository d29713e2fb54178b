#pragma once

#include <QImage>
#include <QPixmap>
#include <QPoint>
#include <QWidget>
#include <array>
#include <bitset>
#include <functional>
#include <string>

#include "link/device_link.h"
#include "panel/display_reading.h"
#include "panel/display_recorder.h"
#include "panel/line_trace.h"
#include "panel/rows_display.h"
#include "settings/settings_record.h"

namespace vantiro {
class PictureBox;

// The main window: a borderless picture of the instrument's face with its
// display mirrored and its keys and title-bar buttons working. It owns the
// link and the stored settings; whoever watches it gets read-only views.
//
// Its controls go by object names that say what they are ("background",
// "key 7", "configButton", "versionLabel", "display", "row1", "row2",
// "cursorRow", "replyScanTimer", "supervisorTimer").
class MainWindow : public QWidget {
public:
    // click sounds the key click; it must return at once. By default the
    // system's own beep.
    explicit MainWindow(Transport& device, std::function<void()> click = SystemBeep,
                        QWidget* parent = nullptr);
    ~MainWindow() override;

    const DeviceLink& Link() const { return link; }
    const SettingsRecord& SavedSettings() const { return savedSettings; }
    const std::string& AppDir() const { return appDir; }

    static void SystemBeep();

    // The line trace and the display's recording, as the display's menu and
    // the command line start them. A file that cannot be opened is shown in
    // the error box and the panel goes on; false then.
    bool StartTrace(const QString& path);
    void StopTrace();
    bool Tracing() const;
    bool StartRecording(const QString& path);
    void StopRecording();
    bool Recording() const;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    // The PC's keys press the panel's (keyboard.cpp).
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void BuildBackground();
    void BuildKeys();
    void BuildTitleButtons();
    void BuildVersionLabel();
    void BuildDisplay();
    void StartTimers();

    void StartFromConfig();
    void ClosePortAndSave();
    // The configuration file in appDir (AppDir()): read when the window is
    // first shown (which opens the port), written whenever it closes.
    void LoadConfig();
    void SaveConfig();

    void onBackgroundPressed(QPoint at);
    void onBackgroundMoved(QPoint to);
    void onBackgroundReleased();

    void onKeyPressed(int k);
    void onKeyReleased(int k);
    void ShowKeyPressed(int k);  // the pressed picture and the click
    void DrawKey(int k, bool pressed);

    void onCloseClicked();
    void onConfigClicked();
    void onEnglishClicked();
    void onChineseClicked();
    void onSet9600Clicked();

    void BuildDisplayMenu(QWidget* display);
    void ShowDisplayMenu(QPoint at);
    void onCopyDisplayClicked();
    void onSavePictureClicked();
    void onRecordClicked();
    void onTraceClicked();
    void ListenToLink();
    void RecordDisplay();
    DisplayReading ShownReading() const;
    void ReportLater(const QString& text);

    // The link writes the rows, so they exist before it does; it tells the
    // trace, so that outlives it.
    RowsDisplay rowsDisplay;
    LineTrace lineTrace;
    DeviceLink link;
    SettingsRecord savedSettings;
    std::string appDir;
    std::function<void()> keyClick;

    std::array<PictureBox*, 16> keys{};
    // 2k: key k pressed, 2k + 1: released; each made when first drawn.
    std::array<QPixmap, 32> keyPictures;
    std::bitset<16> keysHeldOnKeyboard;

    bool dragging = false;
    QPoint dragStart;  // where the pointer took hold, in window coordinates

    bool started = false;  // the first showing is the program's start

    DisplayRecorder displayRecorder;
};

}  // namespace vantiro
