#pragma once

#include <QPoint>
#include <QPointer>
#include <QWidget>
#include <functional>

#include "link/language.h"
#include "session/panel_session.h"

namespace vantiro {
class DisplayPanel;
class Keypad;
class ProcedureDialog;
class ProcedureRecorder;
class TitleStrip;
class TrendWindow;

// The main window: a borderless picture of the instrument's face, dragged
// by the face, that lays its parts over it (the keypad, the title strip and
// the display) and hands what they ask for to the session. It draws and
// takes input; the session does the rest.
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
    // the setup dialog only says so.
    bool ProcedureRunning() const;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildBackground();
    void BuildParts();

    void onBackgroundPressed(QPoint at);
    void onBackgroundMoved(QPoint to);
    void onBackgroundReleased();

    void onKeyClicked(char code);
    void onKeyTyped(char code);
    void SoundKeyClick();
    void SayProcedureRuns(QWidget* where);

    void onSetupRequested();

    void onSavePictureRequested();
    void onStartRecordingRequested();
    void onStartTraceRequested();
    void onStartProcedureRecordingRequested();
    void onStopProcedureRecordingRequested();
    void onRunProcedureRequested();

    PanelSession& session;
    std::function<void()> keyClick;
    Keypad* keypad = nullptr;
    TitleStrip* titleStrip = nullptr;
    DisplayPanel* display = nullptr;

    bool dragging = false;
    QPoint dragStart;  // where the pointer took hold, in window coordinates

    bool started = false;               // the first showing is the program's start
    bool unattended = false;            // closing with nobody to click a box
    QPointer<TrendWindow> trendWindow;  // while it is open
    QPointer<ProcedureDialog> procedureDialog;
    ProcedureRecorder* procedureRecorder = nullptr;  // while one records
};

}  // namespace vantiro
