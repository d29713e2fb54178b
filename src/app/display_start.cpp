#include "app/display_start.h"

#include <QString>
#include <cstdio>
#include <cstdlib>

namespace vantiro {
namespace {

// The context's strings live as long as the program's code: file and
// function names are literals, and the categories are Qt's own.
struct HeldMessage {
    QtMsgType type;
    const char* file;
    int line;
    const char* function;
    const char* category;
    QString text;
};

// One start at a time: the handler is global.
std::vector<HeldMessage>* held = nullptr;

void Hold(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type != QtFatalMsg) {
        held->push_back(
            {type, context.file, context.line, context.function, context.category, text});
        return;
    }
    // Qt's first word on the matter says why ("could not connect to
    // display :9"); its last one only that it gives up. With no display
    // named at all, it names none.
    const bool named =
        !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
    const QString why = !named ? QStringLiteral("neither DISPLAY nor WAYLAND_DISPLAY is set")
                        : held->empty() ? text.section(QLatin1Char('\n'), 0, 0).trimmed()
                                        : held->front().text.trimmed();
    std::fprintf(stderr,
                 "vantiro: cannot open a display (%s); run it on a desktop, or set DISPLAY or "
                 "WAYLAND_DISPLAY to one\n",
                 why.toLocal8Bit().constData());
    std::fflush(stderr);
    std::_Exit(DisplayStart::kNoDisplayStatus);
}

}  // namespace

DisplayStart::DisplayStart() {
    held = new std::vector<HeldMessage>;
    previous_ = qInstallMessageHandler(Hold);
}

DisplayStart::~DisplayStart() {
    qInstallMessageHandler(previous_);
    for (const HeldMessage& m : *held) {
        const QMessageLogContext context(m.file, m.line, m.function, m.category);
        qt_message_output(m.type, context, m.text);
    }
    delete held;
    held = nullptr;
}

}  // namespace vantiro
