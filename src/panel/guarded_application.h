#pragma once

#include <QApplication>
#include <exception>

namespace vantiro {

// The name the desktop knows the program by: its desktop entry's, its
// AppStream component's and its icon's in the icon theme. A Wayland
// compositor matches windows to the desktop entry by it.
inline constexpr char kApplicationId[] = "org.example.vantiro";

// The application object. It gives every window the program's name and icon
// as the desktop shows them. An exception escaping an event or timer handler
// is reported in a message box and the event loop goes on.
class GuardedApplication : public QApplication {
public:
    GuardedApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

// The standard report: the message, with a full stop added when its last
// character sorts after one, captioned with the application title.
void ReportException(const QString& message);
QString ReportText(const QString& message);

}  // namespace vantiro
