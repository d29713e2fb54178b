#pragma once

#include <QWidget>
#include <array>
#include <functional>

#include "link/language.h"
#include "session/panel_session.h"

namespace vantiro {
class LcdRow;

// What the display's menu offers depends on: its language and what runs.
struct DisplayMenuState {
    Language language = Language::english;
    bool recording = false;           // the display's recording
    bool tracing = false;             // the line trace
    bool recordingProcedure = false;  // the user's steps, as a procedure
};

// The display in its grey recess: row 1, row 2 and the cursor row over row
// 2 ("row1", "row2", "cursorRow"), and the menu a right click opens on it
// ("displayMenu"), built afresh each time as menuState() says then. It
// shows the rows it is given and tells which entry the user chose; whoever
// builds it does the rest.
class DisplayPanel : public QWidget {
    Q_OBJECT
public:
    DisplayPanel(std::function<DisplayMenuState()> menuState, QWidget* parent);

    void ShowRows(const DisplayRows& rows);

signals:
    void copyRequested();
    void savePictureRequested();
    void trendRequested();
    void startRecordingRequested();
    void stopRecordingRequested();
    void startTraceRequested();
    void stopTraceRequested();
    void startProcedureRecordingRequested();
    void stopProcedureRecordingRequested();
    void runProcedureRequested();

private:
    void ShowMenu(QPoint at);

    std::function<DisplayMenuState()> menuState_;
    std::array<LcdRow*, 3> rows_{};
};

}  // namespace vantiro
