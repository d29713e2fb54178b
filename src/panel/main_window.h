#pragma once

#include <QImage>
#include <QPixmap>
#include <QPoint>
#include <QPointer>
#include <QWidget>
#include <array>
#include <bitset>
#include <functional>

#include "session/panel_session.h"

namespace vantiro {
class LcdRow;
class PictureBox;
class ProcedureDialog;
class ProcedureRecorder;
class TrendWindow;

// The main window: a borderless picture of the instrument's face that shows
// the session's display and hands the session its keys, title-bar buttons
// and display menu. It draws and takes input; the session does the rest.
//
// Its controls go by object names that say what they are ("background",
// "key 7", "configButton", "versionLabel", "display", "row1", "row2",
// "cursorRow").
class MainWindow : public QWidget {
public:
    // click sounds the key click; it must return at once. By default the
    // system's own beep.
    explicit MainWindow(PanelSession& session, std::function<void()> click = SystemBeep,
                        QWidget* parent = nullptr);
    ~MainWindow() override;

    static void SystemBeep();

    // Opens the trend of the display's values, or brings it to the front.
    void ShowTrend();
    // Closes as the Close button does, for a signal or the desktop session's
    // end: nobody is there to click a box, so a failed save is told only on
    // standard error (and in the exit status).
    void CloseUnattended();
    // While a procedure runs, the keys and the port are its own: a click or
    // the setup dialog only says so (procedure_menu.cpp).
    bool ProcedureRunning() const;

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
    void ShowRows(const DisplayRows& rows);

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
    void onRecordProcedureClicked();
    void onRunProcedureClicked();
    void SayProcedureRuns(QWidget* where);

    PanelSession& session;
    std::function<void()> keyClick;

    std::array<LcdRow*, 3> rows{};  // row 1, row 2, the cursor row over row 2
    std::array<PictureBox*, 16> keys{};
    // 2k: key k pressed, 2k + 1: released; each made when first drawn.
    std::array<QPixmap, 32> keyPictures;
    std::bitset<16> keysHeldOnKeyboard;

    bool dragging = false;
    QPoint dragStart;  // where the pointer took hold, in window coordinates

    bool started = false;               // the first showing is the program's start
    bool unattended = false;            // closing with nobody to click a box
    QPointer<TrendWindow> trendWindow;  // while it is open
    QPointer<ProcedureDialog> procedureDialog;
    ProcedureRecorder* procedureRecorder = nullptr;  // while one records
};

}  // namespace vantiro
