// The display's menu on the window: where a right click opens it, what it
// offers in either language, and what its entries do, files that cannot be
// written included.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <functional>
#include <memory>

#include "fake_transport.h"
#include "panel/keypad_layout.h"
#include "panel/main_window.h"
#include "panel/trend_window.h"
#include "panel_under_test.h"
#include "widget_lookup.h"

using namespace vantiro;

namespace {

// Runs the action on the first modal widget of type T that comes up within
// a few seconds; the caller then opens it.
template <class T>
void WhenModal(std::function<void(T&)> action) {
    auto* poll = new QTimer;
    auto tries = std::make_shared<int>(0);
    QObject::connect(poll, &QTimer::timeout, [poll, tries, action = std::move(action)] {
        auto* modal = qobject_cast<T*>(QApplication::activeModalWidget());
        if (!modal && ++*tries < 250) return;
        poll->deleteLater();
        poll->stop();
        if (modal) action(*modal);
    });
    poll->start(20);
}

// Answers the next file dialog with path, typed as a user types it: the
// dialog's selectFile() may yet give way to the file it suggested.
void AnswerFileDialog(const QString& path) {
    WhenModal<QFileDialog>([path](QFileDialog& dialog) {
        auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        name->setText(path);
        static_cast<QDialog&>(dialog).accept();  // as its Save button does
    });
}

class DisplayMenu : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        // The port will not open: the rows show the port's error, which
        // stays as it is for the test's length.
        device.failOpen = true;
        panel = std::make_unique<PanelUnderTest>(device);
        window = &panel->window;
        Find<QToolButton>(window, "englishButton")->click();
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    }
    void TearDown() override {
        if (QMenu* menu = Menu()) Dismiss(menu);
        panel.reset();
    }

    QWidget* Display() const { return Find<QWidget>(window, "display"); }
    QMenu* Menu() const { return window->findChild<QMenu*>(QStringLiteral("displayMenu")); }
    // A closed menu goes at once, so that the next one found is the next one opened.
    static void Dismiss(QMenu* menu) {
        menu->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // A right click where the window has its point `at`.
    QMenu* RightClick(QPoint at) {
        QWidget* target = window->childAt(at);
        EXPECT_NE(target, nullptr);
        // What a right press brings on the widget under the pointer.
        const QPoint local = target->mapFrom(window, at);
        QContextMenuEvent event(QContextMenuEvent::Mouse, local, target->mapToGlobal(local));
        QApplication::sendEvent(target, &event);
        return Menu();
    }
    QMenu* OpenMenu() { return RightClick(QPoint(200, 150)); }

    QStringList Entries() {
        QStringList texts;
        if (QMenu* menu = OpenMenu()) {
            for (const QAction* action : menu->actions()) texts << action->text();
            Dismiss(menu);
        }
        return texts;
    }
    void Choose(const char* action) {
        QMenu* menu = OpenMenu();
        ASSERT_NE(menu, nullptr);
        auto* entry = menu->findChild<QAction*>(QLatin1String(action));
        ASSERT_NE(entry, nullptr);
        menu->hide();
        entry->trigger();
        Dismiss(menu);
    }
    QString ErrorOf(const char* action) {
        QString text;
        WhenModal<QMessageBox>([&text](QMessageBox& box) {
            text = box.text();
            box.accept();
        });
        Choose(action);
        // A file the session could not write is told once the call is over.
        QTest::qWaitFor([&text] { return !text.isEmpty(); }, 5000);
        return text;
    }

    QTemporaryDir dir;
    FakeTransport device;
    std::unique_ptr<PanelUnderTest> panel;
    MainWindow* window = nullptr;
};

TEST_F(DisplayMenu, OpensOnARightClickOnTheDisplayOnly) {
    EXPECT_EQ(RightClick(QPoint(kPanelKeys[0].left + 30, kPanelKeys[0].top + 20)), nullptr)
        << "a key";
    EXPECT_EQ(RightClick(QPoint(30, 300)), nullptr) << "the case";
    EXPECT_NE(OpenMenu(), nullptr) << "the display";
}

TEST_F(DisplayMenu, OffersItsEntriesInThePanelsLanguage) {
    EXPECT_EQ(
        Entries(),
        (QStringList{QStringLiteral("Copy display"), QStringLiteral("Save picture of the panel…"),
                     QStringLiteral("Trend…"), QStringLiteral("Record display…"),
                     QStringLiteral("Trace line…"), QString(), QStringLiteral("Record procedure…"),
                     QStringLiteral("Run procedure…")}));
    Find<QToolButton>(window, "chineseButton")->click();
    EXPECT_EQ(Entries(), (QStringList{QStringLiteral("复制显示"), QStringLiteral("保存面板图片…"),
                                      QStringLiteral("趋势…"), QStringLiteral("记录显示…"),
                                      QStringLiteral("跟踪线路…"), QString(),
                                      QStringLiteral("录制规程…"), QStringLiteral("运行规程…")}));
}

TEST_F(DisplayMenu, CopiesTheTwoRowsAsText) {
    QApplication::clipboard()->clear();
    Choose("copyDisplayAction");
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("Error\nCan't Open - COM1"));
}

TEST_F(DisplayMenu, OpensOneTrendOfTheSessionsValuesInThePanelsLanguage) {
    Find<QToolButton>(window, "chineseButton")->click();
    Choose("trendAction");
    auto* trend = window->findChild<TrendWindow*>(QStringLiteral("trendWindow"));
    ASSERT_NE(trend, nullptr);
    EXPECT_TRUE(trend->isVisible());
    EXPECT_EQ(trend->windowTitle(), QStringLiteral("Vantiro 趋势"));
    trend->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(window->findChild<TrendWindow*>(), nullptr) << "gone when closed";
    Choose("trendAction");
    Choose("trendAction");
    EXPECT_EQ(window->findChildren<TrendWindow*>().size(), 1);
}

TEST_F(DisplayMenu, RecordsIntoTheChosenFileUntilStopped) {
    const QString path = dir.filePath(QStringLiteral("display.csv"));
    AnswerFileDialog(path);
    Choose("recordAction");
    ASSERT_TRUE(panel->session.Recording());
    EXPECT_TRUE(Entries().contains(QStringLiteral("Stop recording")));
    Choose("recordAction");
    EXPECT_FALSE(panel->session.Recording());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().split('\n');
    ASSERT_EQ(lines.size(), 3);  // the header, what was shown, and the end
    EXPECT_EQ(lines[0], "time,row1,row2,cursor,pv,pv_unit,out_ma,out_percent\r");
    EXPECT_TRUE(lines[1].endsWith(",Error,Can't Open - COM1,,,,,\r")) << lines[1].toStdString();
}

TEST_F(DisplayMenu, TracesIntoTheChosenFileUntilStopped) {
    const QString path = dir.filePath(QStringLiteral("trace.txt"));
    AnswerFileDialog(path);
    Choose("traceAction");
    ASSERT_TRUE(panel->session.Tracing());
    EXPECT_TRUE(Entries().contains(QStringLiteral("Stop trace")));
    Find<QToolButton>(window, "set9600Button")->click();  // opens the port again
    Choose("traceAction");
    EXPECT_FALSE(panel->session.Tracing());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray traced = file.readAll();
    EXPECT_TRUE(traced.contains("-- COM1 not opened at 9600 baud")) << traced.toStdString();
    Find<QToolButton>(window, "set9600Button")->click();
    EXPECT_EQ(file.size(), traced.size()) << "nothing more after the stop";
}

TEST_F(DisplayMenu, SavesAPictureOfThePanelWithItsCornersCutAway) {
    const QString path = dir.filePath(QStringLiteral("panel.png"));
    AnswerFileDialog(path);
    Choose("savePictureAction");
    const QImage picture(path);
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture.size() / picture.devicePixelRatio(), QSize(424, 506));
    EXPECT_EQ(qAlpha(picture.pixel(0, 0)), 0) << "a cut corner";
    EXPECT_EQ(qAlpha(picture.pixel(picture.width() / 2, picture.height() / 2)), 255);
}

TEST_F(DisplayMenu, AFileThatCannotBeWrittenIsShownAndThePanelGoesOn) {
    AnswerFileDialog(dir.filePath(QStringLiteral("no/such/folder/display.csv")));
    EXPECT_TRUE(
        ErrorOf("recordAction").startsWith(QStringLiteral("Cannot record the display into ")));
    EXPECT_FALSE(panel->session.Recording());
    AnswerFileDialog(QStringLiteral("/dev/full"));
    EXPECT_TRUE(ErrorOf("traceAction")
                    .startsWith(QStringLiteral("Cannot write the line trace to /dev/full")));
    EXPECT_FALSE(panel->session.Tracing());
    AnswerFileDialog(dir.filePath(QStringLiteral("no/such/folder/panel.png")));
    EXPECT_TRUE(ErrorOf("savePictureAction").startsWith(QStringLiteral("Cannot save the picture")));
    EXPECT_TRUE(window->isVisible());
    EXPECT_NE(OpenMenu(), nullptr);
}

}  // namespace
