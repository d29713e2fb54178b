// Why the port cannot be opened, on the panel itself: the display's tool tip
// and accessible description while "Can't Open" shows.
#include "panel/port_problem_tip.h"

#include <gtest/gtest.h>

#include <QTest>
#include <QToolButton>
#include <QWidget>
#include <filesystem>
#include <memory>

#include "case_name.h"
#include "fake_transport.h"
#include "lent_transport.h"
#include "panel/lcd_row.h"
#include "panel_under_test.h"
#include "serial/serial_transport.h"
#include "widget_lookup.h"

using namespace vantiro;

namespace {

// GBK's words for "not present" and "in use", as the Chinese tips hold them.
const QString kNotPresentChinese = QString::fromUtf8("\xE4\xB8\x8D\xE5\xAD\x98\xE5\x9C\xA8");
const QString kInUseChinese = QString::fromUtf8("\xE5\x8D\xA0\xE7\x94\xA8");

// A COM1 entry that leads to a device that is not there, as an adapter's
// by-id link does once it is pulled out.
TEST(PortProblemTip, ACOM1EntryToAMissingDeviceIsNamedWithWhatToDo) {
    QTemporaryDir folder;
    const std::string missing = folder.path().toStdString() + "/ttyUSB-gone";
    // The link is made although its target does not exist, which create_symlink allows. The COM1
    // entry is therefore present while the device behind it is missing.
    std::filesystem::create_symlink(missing, folder.path().toStdString() + "/COM1");
    SerialTransport serial(folder.path().toStdString());
    // Declaration order matters here: locals are destroyed in reverse, so the window goes first,
    // then the session, the transport and the folder, each before what it was built on.
    PanelSession session(folder.path().toStdString(), Lend(serial));
    MainWindow window(session);
    // Choosing English first keeps the texts below independent of the language the window starts
    // in.
    Find<QToolButton>(&window, "englishButton")->click();
    window.show();
    QWidget* display = Find<QWidget>(&window, "display");
    // qWaitFor keeps the event loop running while it polls, so the session's failed attempt can
    // reach the display. It ends as soon as a tip appears, or fails after five seconds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !display->toolTip().isEmpty(); }, 5000));
    const QString tip = display->toolTip();
    EXPECT_EQ(Find<LcdRow>(&window, "row2")->text(), "Can't Open - COM1");
    EXPECT_TRUE(tip.startsWith("Can't open COM1: ")) << tip.toStdString();
    // This name occurs only as the link's target, so finding it shows that the tip follows the
    // entry to the device and doesn't stop at "COM1".
    EXPECT_TRUE(tip.contains("ttyUSB-gone")) << tip.toStdString();
    EXPECT_TRUE(tip.contains("Plug the adapter in")) << tip.toStdString();
    EXPECT_EQ(display->accessibleDescription(), tip);

    Find<QToolButton>(&window, "chineseButton")->click();
    // The tip is already filled, so waiting for a non-empty one would succeed at once on the
    // English text. Waiting for a difference from the saved text does not.
    ASSERT_TRUE(QTest::qWaitFor([&] { return display->toolTip() != tip; }, 5000));
    EXPECT_TRUE(display->toolTip().contains(kNotPresentChinese))
        << display->toolTip().toStdString();
    EXPECT_TRUE(display->toolTip().contains("ttyUSB-gone"));
    EXPECT_EQ(display->accessibleDescription(), display->toolTip());
    window.hide();
}

TEST(PortProblemTip, GoesOnceThePortOpens) {
    FakeTransport device;
    // The refusal is set up before the panel exists, so that even its first attempt to open the
    // port meets it.
    device.failOpen = true;
    device.refusal = PortRefusal::busy;
    device.refusalText = "/dev/ttyUSB0 is in use by minicom (pid 42): end it to free the port";
    PanelUnderTest panel(device);
    panel.window.show();
    QWidget* display = Find<QWidget>(&panel.window, "display");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !display->toolTip().isEmpty(); }, 5000));
    // No language is chosen in this test, so it looks only for the port's own words, which the tip
    // carries in both languages.
    EXPECT_TRUE(display->toolTip().contains("minicom (pid 42)"));
    // Nothing here asks for another attempt: the panel has to retry by itself for the tip to go.
    device.PlugIn();
    ASSERT_TRUE(QTest::qWaitFor([&] { return display->toolTip().isEmpty(); }, 5000));
    EXPECT_TRUE(panel.session.Link().PortOpen());
    EXPECT_EQ(display->accessibleDescription(), "");
    panel.window.hide();
}

struct TipCase {
    std::string name;
    PortRefusal refusal;
    const char* english;  // what to do, in the English tip
    bool retried;         // the tip says the panel tries again
};

// GoogleTest finds this overload by argument-dependent lookup, so it must stay in the same
// namespace as TipCase.
void PrintTo(const TipCase& c, std::ostream* os) {
    *os << c.name;
}

class TipTexts : public ::testing::TestWithParam<TipCase> {};

// Each reason says what to do, in either language, with the port's own
// words and what they are about.
TEST_P(TipTexts, SayWhatToDoInThePanelsLanguage) {
    const TipCase& c = GetParam();
    // The second value decides whether there is a tip at all. It is false here; the last check
    // passes true with the same refusal and expects an empty text.
    const LinkStatus status{LinkPhase::searching, false, "the port's own words", c.refusal,
                            "the-subject"};
    const QString english = PortProblemTip(status, 3, Language::english);
    EXPECT_TRUE(english.startsWith("Can't open COM3: the port's own words."))
        << english.toStdString();
    EXPECT_TRUE(english.contains(c.english)) << english.toStdString();
    EXPECT_EQ(english.contains("tries again every second"), c.retried);
    const QString chinese = PortProblemTip(status, 3, Language::chinese);
    EXPECT_TRUE(chinese.contains("COM3"));
    EXPECT_TRUE(chinese.contains("the-subject")) << chinese.toStdString();
    EXPECT_TRUE(chinese.contains("the port's own words"));
    // The advice must be translated, while the port's own words, checked just above, stay as they
    // were given.
    EXPECT_FALSE(chinese.contains(c.english));
    EXPECT_EQ(PortProblemTip({LinkPhase::searching, true, "", c.refusal, ""}, 3, Language::english),
              "");
}

// SettingsRefused is the one row whose tip must not promise another try: it has to contain "other
// line settings" and lack "tries again every second". The rows are listed by hand, so a new
// PortRefusal value is tested only once it gets a row.
INSTANTIATE_TEST_SUITE_P(
    PortProblemTip, TipTexts,
    ::testing::Values(
        TipCase{"Absent", PortRefusal::absent, "Plug the adapter in", true},
        TipCase{"Busy", PortRefusal::busy, "Close the program", true},
        TipCase{"NoPermission", PortRefusal::noPermission, "join the group", true},
        TipCase{"SettingsRefused", PortRefusal::settingsRefused, "other line settings", false},
        TipCase{"Refused", PortRefusal::refused, "Start the device server", true},
        TipCase{"HostNotFound", PortRefusal::hostNotFound, "server's name", true},
        TipCase{"Unreachable", PortRefusal::unreachable, "switched on", true},
        TipCase{"MalformedEntry", PortRefusal::malformedEntry, "Correct the entry", true},
        TipCase{"Other", PortRefusal::other, "Check the port", true}),
    CaseName{});

}  // namespace
