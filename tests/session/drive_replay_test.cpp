// The drive that wakes only when a tick is due gives what the drive that
// wakes at every tick gives, at the same instants: random sequences of
// bytes at random instants, presses, refused, lost and hung-up ports and the
// setup dialog are played through both on a clock the test moves, and the
// writes (with the link's counters at each), rows, what the display shows,
// the link's state and the line trace (stamped with the clock) must match
// line for line. Both are held to a bare link whose ticks are run on the
// grid by hand, without the session, its gate or a drive, so that neither
// drive can be wrong in the same way as the other.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "fake_instrument.h"
#include "fake_transport.h"
#include "link/device_link.h"
#include "link/framing.h"
#include "link/printable_bytes.h"
#include "platform/system_language.h"
#include "session/line_trace.h"
#include "session/panel_session.h"
#include "settings/config_file.h"
#include "virtual_loop.h"

using namespace vantiro;
using std::chrono::microseconds;
using std::chrono::milliseconds;
using Time = DriveClock::Time;

namespace {

// A port in memory whose arrival notices work as a level-triggered notifier
// on a descriptor does: ready while received bytes wait; once when the
// device goes away under the open port (the component closes it then); and,
// once the line has hung up, at every turn until the port is closed, with
// nothing to read.
class NoticingPort : public FakeTransport, public ArrivalNotice {
public:
    void SetArrivalHandler(std::function<void()> arrived) override {
        arrived_ = std::move(arrived);
    }
    void WatchArrivals(bool watch) override { watched_ = watch; }
    ArrivalNotice* Arrivals() override { return this; }
    void SetActive(bool active) override {
        hungUp = false;
        lossUnheard_ = false;
        FakeTransport::SetActive(active);
    }
    void Vanish() {
        lossUnheard_ = Active();
        Unplug();
    }

    bool FireIfReady() {
        if (!watched_ || !arrived_ || (rx.empty() && !hungUp && !lossUnheard_)) return false;
        lossUnheard_ = false;
        ++notices;
        arrived_();
        return true;
    }

    bool hungUp = false;
    int notices = 0;

private:
    std::function<void()> arrived_;
    bool watched_ = false;
    bool lossUnheard_ = false;
};

enum class Act {
    bytes,        // noise, a frame or a burst arrives unasked
    silence,      // the instrument stops answering, or answers again
    rows,         // the instrument's row 1 changes
    cursor,       // its cursor moves or goes
    press,        // a key clicked
    type,         // a key typed
    language,     // En or Cn
    ask9600,      // the 96 button
    holdSetup,    // the setup dialog opens
    finishSetup,  // and closes
    unplug,       // the adapter is pulled out
    plugIn,       // and put back
    refuse,       // openings are refused for good: the line settings
    hangUp,       // the line hangs up under the open port
};

struct Happening {
    Time at;
    Act act;
    int value = 0;
    std::string bytes;
};

// One run of the panel: the instrument, the stored settings and what
// happens, drawn from a seed.
struct Script {
    uint32_t seed = 0;
    Time length{};
    TBaudRate baud = br9600;
    TParity parity = ptNoParity;
    SettingsRecord config;
    std::vector<Happening> happenings;
};

std::string RandomBytes(std::mt19937& random, int length) {
    std::string bytes;
    for (int i = 0; i < length; ++i) bytes += static_cast<char>(random() % 256);
    return bytes;
}

Script Draw(uint32_t seed) {
    std::mt19937 random(seed);
    const auto pick = [&random](int n) { return static_cast<int>(random() % n); };
    Script script;
    script.seed = seed;
    script.length = milliseconds(2000 + pick(28000));
    const TBaudRate bauds[] = {br9600, br9600, br9600, br19200, br2400, br4800};
    const TParity parities[] = {ptNoParity, ptNoParity, ptOddParity, ptEvenParity};
    script.baud = bauds[pick(6)];
    script.parity = parities[pick(4)];
    const uint32_t configBauds[] = {9600, 9600, 19200, 2400, 300, 38400};
    script.config = {1, configBauds[pick(6)], 0, 8, 2, 0};
    // Some instants fall on the grid, where what happens must come before
    // that instant's ticks.
    Time at{};
    for (;;) {
        at += microseconds(1 + random() % 1'500'000);
        if (pick(3) == 0) at -= at % milliseconds(20);
        if (at >= script.length) break;
        Happening h{at, static_cast<Act>(pick(static_cast<int>(Act::hangUp) + 1))};
        switch (h.act) {
            case Act::bytes:
                switch (pick(4)) {
                    case 0: h.bytes = RandomBytes(random, 1 + pick(60)); break;
                    case 1: h.bytes = FakeInstrument::DisplayFrame("UNASKED", "ROW"); break;
                    case 2: h.bytes = FakeInstrument::CursorFrame(pick(20)); break;
                    default: h.bytes = RandomBytes(random, 200 + pick(200)); break;
                }
                break;
            case Act::cursor: h.value = pick(22) - 1; break;
            case Act::rows:
            case Act::press:
            case Act::type: h.value = pick(16); break;
            case Act::language:
            case Act::finishSetup:
            case Act::refuse: h.value = pick(2); break;
            default: break;
        }
        script.happenings.push_back(std::move(h));
    }
    return script;
}

// One panel playing a script on its own loop, port and instrument, and what
// it did, when: `seen` holds what any party shows (writes with the link's
// counters, rows), `told` what only a session tells, `trace` the line trace.
class Party {
public:
    explicit Party(const Script& script)
        : port_(std::make_unique<NoticingPort>()),
          port(*port_),
          script_(script),
          replies_(script.seed ^ 0x5eedu),
          instrument_(port, script.baud, script.parity) {
        instrument_.hold = true;  // the loop delivers the answers
        port.onLine = [this](const std::string& bytes) { Heard(bytes); };
        loop.Watch([this] { return port.FireIfReady(); });
        EXPECT_TRUE(folder_.isValid());
        EXPECT_TRUE(SaveConfig(Folder(), script.config));
    }
    virtual ~Party() = default;

    void Play() {
        for (const Happening& h : script_.happenings) loop.At(h.at, [this, &h] { Happen(h); });
        // Everything the link counts is told as it stands at the end, when
        // the panel closes, before that instant's ticks.
        loop.At(script_.length, [this] {
            Finish();
            Note(seen, "at the end: " + State());
        });
        Start();
        loop.RunUntil(script_.length);
        QFile file(TracePath());
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        trace = QString::fromUtf8(file.readAll()).section(QLatin1Char('\n'), 1).toStdString();
    }

    std::vector<std::string> seen, told;
    std::string trace;
    VirtualLoop loop;

protected:
    virtual void Start() = 0;
    // Closes the port, as the panel's end does.
    virtual void Finish() = 0;
    virtual const DeviceLink& Link() const = 0;
    // The panel's side of what happens: presses and the setup dialog.
    virtual void Press(const Happening& h) = 0;

    std::string Folder() const { return folder_.path().toStdString(); }
    QString TracePath() const { return folder_.filePath(QStringLiteral("trace.txt")); }
    qint64 NowMs() const { return std::chrono::duration_cast<milliseconds>(loop.Now()).count(); }

    void Note(std::vector<std::string>& log, const std::string& what) const {
        log.push_back(std::to_string(loop.Now().count() / 1000) + " us: " + what);
    }

    // Everything the link counts, as it stands when something happens.
    std::string State() const {
        const DeviceLink& link = Link();
        const LinkSupervisor& s = link.Supervisor();
        const ReplyScanner& r = link.Scanner();
        std::ostringstream out;
        out << "phase " << static_cast<int>(s.linkPhase()) << " phaseTicks " << s.phaseTicks()
            << " wait " << s.waitTicks() << " retries " << s.retryCount() << " step "
            << s.searchStep() << " reopen " << s.reopenTicks() << " reply "
            << static_cast<int>(r.replyState()) << " quiet " << r.quietTicks() << " gathered "
            << r.rxLength() << " cursor " << r.cursorColumn() << " blink "
            << link.Mirror().blinkTicks() << " pending " << s.commandPending() << " typed "
            << link.TypedKeysWaiting() << " open " << link.PortOpen();
        return out.str();
    }

    void NoteRows(const std::string& row1, const std::string& row2, const std::string& cursor) {
        Note(seen, "rows '" + PrintableBytes(row1) + "' '" + PrintableBytes(row2) + "' '" +
                       PrintableBytes(cursor) + "'");
    }

    std::unique_ptr<NoticingPort> port_;  // until a session takes it

public:
    NoticingPort& port;

private:
    void Heard(const std::string& bytes) {
        Note(seen, "tx " + PrintableBytes(bytes) + "; " + State());
        if (port.hungUp) return;
        instrument_.Hear(bytes);
        if (instrument_.held.empty()) return;
        // An answer at once, or later, in one to three pieces.
        std::string answer = std::move(instrument_.held);
        instrument_.held.clear();
        Time at = loop.Now() + (replies_() % 4 == 0 ? Time{} : microseconds(replies_() % 250'000));
        const size_t pieces = 1 + replies_() % 3;
        const size_t size = (answer.size() + pieces - 1) / pieces;
        for (size_t from = 0; from < answer.size(); from += size) {
            loop.At(at, [this, piece = answer.substr(from, size)] { Arrive(piece); });
            at += microseconds(replies_() % 30'000);
        }
    }

    void Arrive(const std::string& bytes) {
        if (!port.hungUp) port.Receive(bytes);
    }

    void Happen(const Happening& h) {
        switch (h.act) {
            case Act::bytes: Arrive(h.bytes); break;
            case Act::silence: instrument_.silent = !instrument_.silent; break;
            case Act::rows: instrument_.row1 = "PV " + std::to_string(h.value) + " kPa"; break;
            case Act::cursor: instrument_.cursor = h.value; break;
            case Act::unplug: port.Vanish(); break;
            case Act::plugIn: port.PlugIn(); break;
            case Act::refuse:
                port.failOpen = true;
                port.refusal = h.value ? PortRefusal::settingsRefused : PortRefusal::busy;
                break;
            case Act::hangUp: port.hungUp = port.Active(); break;
            default: Press(h); break;
        }
    }

    const Script& script_;
    std::mt19937 replies_;
    FakeInstrument instrument_;
    QTemporaryDir folder_;
};

SettingsRecord SetupChoice(int value) {
    return value ? SettingsRecord{2, 19200, 1, 7, 1, 1} : SettingsRecord{1, 9600, 0, 8, 2, 0};
}

// The session, on the loop's clock, with either drive.
class SessionParty : public Party {
public:
    SessionParty(const Script& script, PanelSession::Waking waking) : Party(script) {
        session_ = std::make_unique<PanelSession>(
            Folder(), [this](const std::string&) { return std::move(port_); }, loop, waking);
        QObject::connect(session_.get(), &PanelSession::rowsChanged,
                         [this](const DisplayRows& r) { NoteRows(r[0], r[1], r[2]); });
        QObject::connect(session_.get(), &PanelSession::displayChanged,
                         [this](const DisplayReading& shown) {
                             Note(told, "shows " + shown.Text().toStdString() + " cursor " +
                                            std::to_string(shown.cursor.value_or(-1)));
                         });
        QObject::connect(session_.get(), &PanelSession::linkChanged, [this](const LinkStatus& s) {
            Note(told, "link " + std::to_string(static_cast<int>(s.phase)) + " open " +
                           std::to_string(s.portOpen) + " " + s.whyNotOpen);
        });
    }

protected:
    void Start() override {
        EXPECT_TRUE(session_->StartTrace(TracePath()));
        session_->Start();
    }
    void Finish() override { session_->Finish(); }
    const DeviceLink& Link() const override { return session_->Link(); }
    void Press(const Happening& h) override {
        switch (h.act) {
            case Act::press: session_->PressKey(static_cast<char>('0' + h.value)); break;
            case Act::type: session_->TypeKey(static_cast<char>('0' + h.value)); break;
            case Act::language:
                session_->SwitchLanguage(h.value % 2 ? Language::chinese : Language::english);
                break;
            case Act::ask9600: session_->AskFor9600(); break;
            case Act::holdSetup: session_->HoldPortForSetup(); break;
            case Act::finishSetup:
                session_->FinishSetup(SetupChoice(h.value), SetupChoice(h.value).port);
                break;
            default: break;
        }
    }

private:
    std::unique_ptr<PanelSession> session_;
};

// The link alone, its ticks run at every instant of the grid as two timers
// would run them, Timer0 first where they meet, reading the port itself.
class BareParty : public Party {
public:
    explicit BareParty(const Script& script)
        : Party(script), link_(port, display_), trace_([this] { return NowMs(); }) {
        link_.SetLanguage(IsChineseSystem() ? Language::chinese : Language::english);
        loop.OnAlarm([this] { Tick(); });
    }

protected:
    void Start() override {
        QString problem;
        EXPECT_TRUE(trace_.Open(TracePath(), &problem));
        link_.SetObserver(&trace_);
        SettingsRecord saved;
        LineSettings active;
        LoadConfig(Folder(), saved, active);
        link_.SetActiveSettings(active);
        link_.OpenPort();
        TellRows();
        loop.SetAlarm(milliseconds(40));
    }
    void Finish() override {
        if (link_.PortOpen()) link_.ClosePort();
    }
    const DeviceLink& Link() const override { return link_; }
    void Press(const Happening& h) override {
        switch (h.act) {
            case Act::press:
                link_.QueueCommand(KeyCommand(static_cast<char>('0' + h.value)));
                break;
            case Act::type: link_.TypeKey(KeyCommand(static_cast<char>('0' + h.value))); break;
            case Act::language:
                link_.QueueCommand(
                    std::string(h.value % 2 ? Command::SwitchToChinese : Command::SwitchToEnglish));
                link_.SetLanguage(h.value % 2 ? Language::chinese : Language::english);
                break;
            case Act::ask9600:
                link_.QueueCommand(std::string(Command::Set9600));
                link_.OpenPort();
                break;
            case Act::holdSetup: link_.ClosePort(); break;
            case Act::finishSetup:
                link_.SetPort(SetupChoice(h.value).port);
                link_.OpenPort();
                break;
            default: break;
        }
    }

private:
    void Tick() {
        const long ms = NowMs();
        if (ms % 40 == 0) link_.Timer0Timer();
        if (ms % 100 == 0) {
            link_.Timer1Timer();
            TellRows();
        }
        loop.SetAlarm(milliseconds(ms + 20 - ms % 20));
    }

    // As the session tells them: at a supervisor tick after any row's text
    // changed since the last, even back to what it was.
    struct Rows : LcdDisplay {
        std::string text[3];
        bool changed = false;
        void SetRowText(DisplayRow row, const std::string& bytes) override {
            std::string& kept = text[static_cast<int>(row)];
            changed = changed || kept != bytes;
            kept = bytes;
        }
    };

    void TellRows() {
        if (!display_.changed) return;
        display_.changed = false;
        NoteRows(display_.text[0], display_.text[1], display_.text[2]);
    }

    Rows display_;
    DeviceLink link_;
    LineTrace trace_;
};

// Where two logs part, with the lines before it.
::testing::AssertionResult SameLog(const char* what, const std::vector<std::string>& expected,
                                   const std::vector<std::string>& actual) {
    size_t i = 0;
    while (i < expected.size() && i < actual.size() && expected[i] == actual[i]) ++i;
    if (i == expected.size() && i == actual.size()) return ::testing::AssertionSuccess();
    auto failure = ::testing::AssertionFailure();
    failure << what << " part at line " << i << ":\n";
    for (size_t k = i > 3 ? i - 3 : 0; k < i; ++k) failure << "    " << expected[k] << "\n";
    failure << "  expected: " << (i < expected.size() ? expected[i] : "(end)") << "\n";
    failure << "  but got:  " << (i < actual.size() ? actual[i] : "(end)");
    return failure;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

int Runs(int byDefault) {
    const char* asked = std::getenv("VANTIRO_REPLAY_RUNS");
    return asked ? std::atoi(asked) : byDefault;
}

// Seeds first .. first + runs; the test command keeps them fixed, so that
// it fails on a change, not on luck. VANTIRO_REPLAY_SEED replays one.
void Replay(uint32_t first, int runs) {
    if (const char* seed = std::getenv("VANTIRO_REPLAY_SEED")) {
        first = static_cast<uint32_t>(std::strtoul(seed, nullptr, 10));
        runs = 1;
    }
    long everyTickWakes = 0, dueWakes = 0;
    for (int run = 0; run < runs; ++run) {
        const Script script = Draw(first + static_cast<uint32_t>(run));
        SCOPED_TRACE("seed " + std::to_string(script.seed));
        BareParty bare(script);
        bare.Play();
        SessionParty everyTick(script, PanelSession::Waking::everyTick);
        everyTick.Play();
        SessionParty due(script, PanelSession::Waking::whenDue);
        due.Play();
        ASSERT_TRUE(SameLog("bare link and every-tick drive", bare.seen, everyTick.seen));
        ASSERT_TRUE(SameLog("bare link's and every-tick drive's traces", Lines(bare.trace),
                            Lines(everyTick.trace)));
        ASSERT_TRUE(SameLog("every-tick and due-tick drives", everyTick.seen, due.seen));
        ASSERT_TRUE(SameLog("every-tick and due-tick sessions", everyTick.told, due.told));
        ASSERT_TRUE(
            SameLog("every-tick and due-tick traces", Lines(everyTick.trace), Lines(due.trace)));
        ASSERT_FALSE(due.loop.endless);
        everyTickWakes += everyTick.loop.rings;
        dueWakes += due.loop.rings + due.port.notices;
    }
    // A drive that woke at every tick would pass the rest trivially.
    if (runs >= 100)
        EXPECT_LT(dueWakes * 3, everyTickWakes)
            << "due-tick drive woke " << dueWakes << " times, every-tick " << everyTickWakes;
}

TEST(DriveReplay, TheDueTickDriveDoesWhatTheEveryTickDriveDoesAtTheSameInstants) {
    Replay(1, Runs(600));
}

TEST(DriveReplay, SoOnAnotherThousandSeeds) {
    Replay(100'001, Runs(600));
}

TEST(DriveReplay, AndAThirdThousand) {
    Replay(200'001, Runs(600));
}

}  // namespace
