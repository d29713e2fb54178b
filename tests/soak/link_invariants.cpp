/*
 * Checks that the link's state, its port and its display stay within their bounds during a soak.
 * BrokenInvariant looks at the scanner, then the supervisor, then at rules that span several
 * parts; BrokenDisplay compares the rows shown with the state behind them. Both return an empty
 * string when everything holds, otherwise a text for the first rule found broken, so later breaks
 * stay unreported until that one is gone. They change nothing in what they inspect.
 */
#include "link_invariants.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "link/framing.h"
#include "link/line_search.h"
#include "link/status_texts.h"

namespace vantiro::soak {
namespace {

// The longest command text a key or a button queues.
constexpr std::size_t kLongestCommand = 25;
// Room for any of the link's texts, however often they were replaced.
constexpr std::size_t kStringCapacity = 64;

// Keeps the offending number in the text: a receive length of 300 gives "rxLength is 300".
std::string Broken(const std::string& what, int64_t value) {
    return what + " is " + std::to_string(value);
}

// Apart from the 0 at the start, a period must be one of the pacing table's rows; a value between
// two rows is broken too.
bool KnownPollTicks(uint32_t pollTicks) {
    if (pollTicks == 0) return true;  // before the first paced tick
    return std::any_of(std::begin(pacingTable), std::end(pacingTable),
                       [&](const Pacing& row) { return row.pollTicks == pollTicks; });
}

// Empty, or 0 to 19 spaces and the glyph.
bool CursorRowShape(const std::string& row) {
    if (row.empty()) return true;
    const std::string glyph = kCursorGlyph;
    // Sizes are in bytes and the glyph may take several, so the upper limit is 19 spaces plus the
    // glyph's own size. The lower limit must be checked first, or the unsigned subtraction below
    // would wrap around.
    if (row.size() < glyph.size() || row.size() > kRowWidth - 1 + glyph.size()) return false;
    const std::size_t spaces = row.size() - glyph.size();
    // The first test finds the glyph at the end, the second makes sure that nothing but spaces
    // stands before it.
    return row.compare(spaces, glyph.size(), glyph) == 0 && row.find_first_not_of(' ') == spaces;
}

std::string BrokenScanner(const ReplyScanner& scanner) {
    if (scanner.rxLength() < 0 || scanner.rxLength() > 254)
        return Broken("rxLength", scanner.rxLength());
    const auto state = scanner.replyState();
    if (state != ReplyState::replied && state != ReplyState::awaiting && state != ReplyState::quiet)
        return Broken("replyState", static_cast<int32_t>(state));
    if (scanner.quietLimit() < 0 || scanner.quietLimit() > 8)
        return Broken("quietLimit", scanner.quietLimit());
    // With a quiet limit of 0 the count may still reach 1, hence the max.
    if (scanner.quietTicks() < 0 || scanner.quietTicks() > std::max(scanner.quietLimit(), 1))
        return Broken("quietTicks", scanner.quietTicks());
    if (scanner.lcdLine1().size() > kRowWidth)
        return Broken("lcdLine1's length", static_cast<int64_t>(scanner.lcdLine1().size()));
    if (scanner.lcdLine2().size() > kRowWidth)
        return Broken("lcdLine2's length", static_cast<int64_t>(scanner.lcdLine2().size()));
    return {};
}

std::string BrokenSupervisor(const LinkSupervisor& supervisor) {
    // Compared as a number, because an enum variable can hold a value that none of its names
    // stands for.
    const auto phase = static_cast<int32_t>(supervisor.linkPhase());
    if (phase < 0 || phase > 3) return Broken("linkPhase", phase);
    if (supervisor.searchStep() < 0 || supervisor.searchStep() >= kSearchSteps)
        return Broken("searchStep", supervisor.searchStep());
    if (!KnownPollTicks(supervisor.pollTicks())) return Broken("pollTicks", supervisor.pollTicks());
    // Widened to 64 bits so that the signed counters compare without conversion to unsigned and
    // the limit below cannot overflow. Before the first paced tick the period is 0, and waitTicks
    // must then be 0 as well.
    const auto pollTicks = static_cast<int64_t>(supervisor.pollTicks());
    if (supervisor.waitTicks() < 0 || supervisor.waitTicks() > pollTicks)
        return Broken("waitTicks", supervisor.waitTicks());
    if (supervisor.retryCount() < 0 || supervisor.retryCount() > 2)
        return Broken("retryCount", supervisor.retryCount());
    if (supervisor.reopenTicks() < 0 || supervisor.reopenTicks() >= kReopenTicks)
        return Broken("reopenTicks", supervisor.reopenTicks());
    // A running link sends or times out within a few periods; the search,
    // and a search found before its first step, start with that count.
    const int64_t phaseLimit = 4 * (pollTicks + 1) + 10;
    // With a period of 5 ticks the limit is 4 * 6 + 10 = 34: a count of 34 passes and 35 is
    // broken.
    if (static_cast<int64_t>(supervisor.phaseTicks()) > phaseLimit)
        return Broken("phaseTicks", supervisor.phaseTicks());
    // The last message may be three characters longer than the longest command, 25 + 3 = 28.
    if (supervisor.lastMessage().size() > kLongestCommand + 3)
        return Broken("lastMessage's length",
                      static_cast<int64_t>(supervisor.lastMessage().size()));
    if (supervisor.pendingCommand().size() > kLongestCommand)
        return Broken("pendingCommand's length",
                      static_cast<int64_t>(supervisor.pendingCommand().size()));
    // The rule runs one way: a text may remain while no command is pending.
    if (supervisor.commandPending() && supervisor.pendingCommand().empty())
        return "a command is pending without a text";
    return {};
}

}  // namespace

// Expects a link between ticks, with its counters settled. The scanner and supervisor rules come
// first, so a fault inside one of them is named before its effects on the whole link.
std::string BrokenInvariant(const DeviceLink& link, const FakeTransport& port) {
    if (std::string broken = BrokenScanner(link.Scanner()); !broken.empty()) return broken;
    if (std::string broken = BrokenSupervisor(link.Supervisor()); !broken.empty()) return broken;
    if (!CursorRowShape(link.Mirror().cursorRowText())) return "cursorRowText has a wrong shape";
    if (link.TypedKeysWaiting() > TypedKeys::kCapacity)
        return Broken("the typed keys waiting", static_cast<int64_t>(link.TypedKeysWaiting()));
    // Typed keys may wait only while a command holds the slot; with the slot free, the next key
    // should already have moved into it.
    if (link.TypedKeysWaiting() > 0 && !link.CommandPending())
        return "typed keys wait behind an empty command slot";
    // The core's only heap is its strings: each keeps the capacity of the
    // longest text it ever held, and none may hold a long one.
    for (const std::string* text :
         {&link.Scanner().lcdLine1(), &link.Scanner().lcdLine2(), &link.Supervisor().lastMessage(),
          &link.Supervisor().pendingCommand(), &link.Mirror().cursorRowText()})
        if (text->capacity() > kStringCapacity)
            return Broken("a string's capacity", static_cast<int64_t>(text->capacity()));
    if (port.rx.size() > 255)
        return Broken("the port's receive queue", static_cast<int64_t>(port.rx.size()));
    if (port.tx.size() > 255)
        return Broken("the port's transmit queue", static_cast<int64_t>(port.tx.size()));
    return {};
}

// Call this after a tick, with phase and portWasOpen as they were before it. The row lengths and
// the cursor row's shape are checked in any state, the contents only where the state settles what
// must be shown.
std::string BrokenDisplay(const DeviceLink& link, LinkPhase phase, bool portWasOpen,
                          const FakeDisplay& display) {
    if (display.Row1().size() > kRowWidth) return "row 1 is longer than the display";
    if (display.Row2().size() > kRowWidth) return "row 2 is longer than the display";
    if (!CursorRowShape(display.CursorRow())) return "the cursor row has a wrong shape";
    const StatusTexts& texts = TextsFor(link.UiLanguage());
    // A closed port outranks the phase: row 1 must hold the error word in the link's language, and
    // row 2 is free within its length.
    if (!link.PortOpen()) {
        if (display.Row1() != texts.errorWord) return "row 1 does not show the port error";
        return {};
    }
    // A tick that opened the port again, or changed the phase, showed what was before.
    if (!portWasOpen || link.Supervisor().linkPhase() != phase) return {};
    // Searching and running fix the contents of the rows; the other phases have no rule of their
    // own here.
    switch (phase) {
        case LinkPhase::searching:
            if (display.Row1() != texts.searching) return "row 1 does not show the search";
            if (!display.CursorRow().empty()) return "the cursor row shows during the search";
            break;
        case LinkPhase::running:
            // The match is exact, trailing spaces included, so the display must show the scanner's
            // lines without trimming or padding them.
            if (display.Row1() != link.Scanner().lcdLine1() ||
                display.Row2() != link.Scanner().lcdLine2())
                return "rows 1 and 2 do not mirror the instrument's";
            break;
        default: break;
    }
    return {};
}

}  // namespace vantiro::soak
