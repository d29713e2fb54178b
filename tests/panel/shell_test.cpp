#include <gtest/gtest.h>

#include <QMessageBox>
#include <QTimer>

#include "panel/error_box.h"
#include "panel/error_texts.h"
#include "panel/guarded_application.h"
#ifndef _WIN32
#include <unistd.h>

#include <csignal>
#include <cstdlib>

#include "panel/termination_signals.h"
#endif

using namespace vantiro;

namespace {

TEST(ExceptionReport, AddsAFullStopOnlyAfterCharactersSortingAfterIt) {
    EXPECT_EQ(ReportText("Out of memory"), "Out of memory.");
    EXPECT_EQ(ReportText("Done."), "Done.");
    EXPECT_EQ(ReportText("Why!"), "Why!");  // '!' sorts before '.'
    EXPECT_EQ(ReportText(""), "");
}

TEST(ErrorTexts, SaveFailureTextKeepsItsTrailingSpaces) {
    EXPECT_EQ(std::string(kSaveFailedText),
              std::string("Open file failed, can not save this data.") + std::string(8, ' '));
    EXPECT_STREQ(kErrorCaption, "Vantiro Error");
}

TEST(RefusalMessage, ReadsAsWrittenInEitherLanguage) {
    EXPECT_EQ(RefusalText(Language::english),
              QString::fromUtf8("\"Vantiro\" has been running...    "));
    EXPECT_EQ(RefusalText(Language::chinese),
              QString::fromUtf8("\"Vantiro\" \u5DF2\u7ECF\u8FD0\u884C\uFF0C\u4E0D\u80FD\u91CD\u590D"
                                "\u8FD0\u884C......    "));  // 已经运行，不能重复运行
}

// A box that may be shown where nobody looks closes by itself; one without
// a time waits for its click.
TEST(ErrorBox, ClosesByItselfWhenGivenATime) {
    bool stillOpen = false;
    QTimer rescue;
    rescue.setSingleShot(true);
    QObject::connect(&rescue, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            stillOpen = true;
            box->accept();
        }
    });
    rescue.start(20000);
    ShowErrorBox(QStringLiteral("gone soon"), nullptr, 50);
    EXPECT_FALSE(stillOpen);

    rescue.start(300);
    ShowErrorBox(QStringLiteral("waits"));
    EXPECT_TRUE(stillOpen);
}

#ifndef _WIN32
// A logout or a service manager waits for the program to end: when the close
// a signal asks for does not come (the loop held up), a second signal, or
// the end of the grace, ends it at once, saying so.
TEST(TerminationSignalsDeathTest, ASecondSignalEndsAProgramThatHasNotClosed) {
    EXPECT_EXIT(
        {
            TerminationSignals termination;
            std::raise(SIGTERM);
            std::raise(SIGINT);
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(1), "vantiro: ended without waiting for the close to finish");
}

TEST(TerminationSignalsDeathTest, AGraceOverEndsAProgramThatHasNotClosed) {
    EXPECT_EXIT(
        {
            TerminationSignals termination;
            std::raise(SIGHUP);
            for (;;) pause();
        },
        ::testing::ExitedWithCode(1), "vantiro: ended without waiting for the close to finish");
}
#endif

// An object whose event handler throws, as a faulty handler would.
class ThrowingObject : public QObject {
public:
    bool event(QEvent* e) override {
        if (e->type() == QEvent::User) throw std::runtime_error("Handler failed");
        return QObject::event(e);
    }
};

TEST(ExceptionReport, AnEscapingExceptionIsReportedAndTheLoopGoesOn) {
    auto* app = static_cast<GuardedApplication*>(QCoreApplication::instance());
    ASSERT_NE(dynamic_cast<GuardedApplication*>(app), nullptr);
    QString caption, text;
    QTimer::singleShot(100, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            caption = box->windowTitle();
            text = box->text();
            box->accept();
        }
    });
    ThrowingObject target;
    QEvent event(QEvent::User);
    QCoreApplication::sendEvent(&target, &event);
    EXPECT_EQ(caption, "Vantiro");
    EXPECT_EQ(text, "Handler failed.");
}

}  // namespace
