#pragma once

#include <QtGlobal>
#include <vector>

namespace vantiro {
// Holds Qt's messages while the application object connects to the display.
// Without a display Qt ends the program with a fatal message (an abort, and
// a page of advice about platform plugins); instead the program says so in
// one line on standard error, naming what Qt found, and ends with status 1.
// With a display the held messages are passed on as they came.
class DisplayStart {
public:
    static constexpr int kNoDisplayStatus = 1;

    DisplayStart();
    ~DisplayStart();
    DisplayStart(const DisplayStart&) = delete;
    DisplayStart& operator=(const DisplayStart&) = delete;

private:
    QtMessageHandler previous_;
};

}  // namespace vantiro
