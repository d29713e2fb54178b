/*
 * Turns key codes into changes of a transmitter's settings and draws the two rows that show them.
 * PressKey sends a key on by mode_. BeginEdit copies the stored setting into a draft, buffer_ or
 * choice_; the editing keys change that draft alone, and Commit checks it and writes settings_, so
 * leaving the mode is enough to drop an edit. item_ indexes kItems, whose kind decides which draft
 * and which key handling apply. Render reads this state without changing it and works out the loop
 * current from the pressure passed in.
 */
#include "sim/transmitter_menu.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "sim/display_row.h"

namespace sim {

namespace {

enum class Item { Unit, Damping, RangeLow, RangeHigh, Tag, Address, BaudRate, Language };
enum class Kind { Choice, Number, Tag };

struct ItemInfo {
    Item item;
    std::string_view number;  // the page number MENUnn jumps to
    Text name;
    Kind kind;
};

// The arrows step through the rows in this order, and item_ is an index into them. A new parameter
// needs a row here and its own cases in RulesFor, Commit, ValueText and the other switches, whose
// default branches would otherwise treat it as a range end or a language.
constexpr ItemInfo kItems[] = {
    {Item::Unit, "11", texts::kUnit, Kind::Choice},
    {Item::Damping, "12", texts::kDamping, Kind::Number},
    {Item::RangeLow, "21", texts::kRangeLow, Kind::Number},
    {Item::RangeHigh, "22", texts::kRangeHigh, Kind::Number},
    {Item::Tag, "31", texts::kTag, Kind::Tag},
    {Item::Address, "61", texts::kAddress, Kind::Number},
    {Item::BaudRate, "62", texts::kBaudRate, Kind::Choice},
    {Item::Language, "63", texts::kLanguage, Kind::Choice},
};
constexpr int kItemCount = static_cast<int>(std::size(kItems));

struct UnitInfo {
    std::string_view name;
    // Factor from kPa to this unit: 250 kPa times 0.01 is 2.5 bar. Commit divides by it to get
    // back.
    double perKpa;
    int decimals;
};
// The rows keep the order of enum Unit: UnitOf indexes them by the enum's value, and Commit casts
// a row index back to a Unit.
constexpr UnitInfo kUnits[] = {
    {"kPa", 1.0, 3}, {"MPa", 0.001, 5}, {"bar", 0.01, 4}, {"psi", 0.1450377377, 3}};

constexpr uint32_t kBaudChoices[] = {300, 600, 1200, 2400, 4800, 9600, 14400, 19200};

// What the sensor can measure; a range beyond it is refused.
constexpr double kSensorLowKpa = -100.0;
constexpr double kSensorHighKpa = 1000.0;
constexpr double kMaxDampingSeconds = 32.0;
constexpr int kMaxAddress = 15;
// Counts the sign and the point as well. The sensor's limits as BeginEdit writes them, "-100.000"
// and "1000.000" in kPa, take 8 characters and so fit.
constexpr std::size_t kMaxNumberLength = 9;
constexpr std::size_t kTagLength = 8;
// EditTag treats this as a ring, stepping from the last character back to the first.
constexpr std::string_view kTagCharacters = " ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-";

// Values on row 2 start at column 4, so column 3 is always a space: a 'U' 'P'
// at columns 3 and 4 of row 2 (a tag can hold one) would, with the frame's own
// CR LF at offsets 47 and 48, form the pattern of an "UP" reply, which a PC
// still searching for the instrument takes wherever it finds it.
constexpr int kValueColumn = 4;
const std::string kValueIndent(kValueColumn, ' ');

// One past the last column, 19, so it cannot be mistaken for a real position.
constexpr int kNoCursor = 20;

std::string Fixed(double value, int decimals) {
    char text[32];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

const UnitInfo& UnitOf(const TransmitterSettings& s) {
    return kUnits[static_cast<int>(s.unit)];
}

std::string Pressure(const TransmitterSettings& s, double kpa) {
    const UnitInfo& unit = UnitOf(s);
    return Fixed(kpa * unit.perKpa, unit.decimals);
}

// Shared by EditNumber, which asks whether a point or a sign may be typed, and Commit, which
// checks the limits. Both limits are themselves accepted, and they are in the unit the value is
// typed in.
struct NumberRules {
    double low;
    double high;
    bool fraction;
    bool sign;
};

NumberRules RulesFor(Item item, const TransmitterSettings& s) {
    const double perKpa = UnitOf(s).perKpa;
    switch (item) {
        case Item::Damping: return {0.0, kMaxDampingSeconds, true, false};
        case Item::Address: return {0.0, kMaxAddress, false, false};
        // The two range ends. The sensor's limits are converted to the selected unit, -1 to 10 for
        // bar, so that Commit can compare them with the typed number directly.
        default: return {kSensorLowKpa * perKpa, kSensorHighKpa * perKpa, true, true};
    }
}

// "-12.5", "7", ".5", "3." are numbers; "", "-", "." and "1-2" are not.
bool ParseNumber(const std::string& text, double* value) {
    // A minus is stepped over in first place only; anywhere else it fails the text. The whole text
    // is checked before strtod sees it, because strtod would also take forms such as "1e3" or
    // "inf" and stop quietly at the first character it cannot use.
    std::size_t i = text.empty() || text[0] != '-' ? 0 : 1;
    bool digits = false, point = false;
    for (; i < text.size(); ++i) {
        if (text[i] >= '0' && text[i] <= '9') {
            digits = true;
        } else if (text[i] == '.' && !point) {
            point = true;
        } else {
            return false;
        }
    }
    if (!digits) return false;
    *value = std::strtod(text.c_str(), nullptr);
    return true;
}

int ChoiceCount(Item item) {
    switch (item) {
        case Item::Unit: return static_cast<int>(std::size(kUnits));
        case Item::BaudRate: return static_cast<int>(std::size(kBaudChoices));
        default: return 2;  // languages
    }
}

std::string ChoiceText(Item item, int choice) {
    switch (item) {
        case Item::Unit: return std::string(kUnits[choice].name);
        case Item::BaudRate: return std::to_string(kBaudChoices[choice]);
        default: return std::string(choice == 1 ? texts::kChineseName : texts::kEnglishName);
    }
}

int CurrentChoice(Item item, const TransmitterSettings& s) {
    switch (item) {
        case Item::Unit: return static_cast<int>(s.unit);
        case Item::BaudRate: {
            // A rate given on the command line may be one the menu does not
            // offer; the edit then starts at 9600.
            const auto* end = std::end(kBaudChoices);
            const auto* it = std::find(std::begin(kBaudChoices), end, s.baud);
            // 9600 is in the table, so this search succeeds and the index stays within it: a baud
            // of 38400 gives 5.
            if (it == end) it = std::find(std::begin(kBaudChoices), end, 9600u);
            return static_cast<int>(it - std::begin(kBaudChoices));
        }
        default: return s.language == Language::Chinese ? 1 : 0;
    }
}

}  // namespace

TransmitterMenu::TransmitterMenu(TransmitterSettings settings) : settings_(std::move(settings)) {
    // EditTag indexes all 8 positions, so a shorter tag is filled with spaces and a longer one is
    // cut.
    settings_.tag.resize(kTagLength, ' ');
}

void TransmitterMenu::PressKey(char code) {
    switch (mode_) {
        case Mode::Measurement:
            if (code == '<') {
                mode_ = Mode::Menu;
                item_ = 0;
            } else if (code == '>' || code == '?') {
                barGraph_ = !barGraph_;
            }
            break;
        case Mode::Menu: PressInMenu(code); break;
        case Mode::Editing: PressWhileEditing(code); break;
    }
}

// Changing mode_ is all it takes to drop an edit: the old draft stays behind until BeginEdit
// overwrites it. An unknown number changes nothing, so an edit under way goes on.
bool TransmitterMenu::ShowPage(std::string_view number) {
    if (number == "00") {
        mode_ = Mode::Measurement;
        return true;
    }
    for (int i = 0; i < kItemCount; ++i) {
        if (kItems[i].number == number) {
            mode_ = Mode::Menu;
            item_ = i;
            return true;
        }
    }
    return false;
}

void TransmitterMenu::PressInMenu(char code) {
    switch (code) {
        case '<': mode_ = Mode::Measurement; break;
        // Up goes to the row before. Adding kItemCount first keeps the remainder from going
        // negative: from row 0, (0 + 8 - 1) % 8 is 7, the last row.
        case '>': item_ = (item_ + kItemCount - 1) % kItemCount; break;
        case '?': item_ = (item_ + 1) % kItemCount; break;
        case '=': BeginEdit(); break;
        default: break;
    }
}

// Sets up the draft for the parameter at item_. The flags and the tag cursor are reset for every
// kind, since they still hold what the last edit left. Numbers are loaded as text in the form the
// menu shows them, pressures in the selected unit.
void TransmitterMenu::BeginEdit() {
    mode_ = Mode::Editing;
    rejected_ = false;
    replaceOnType_ = true;
    tagPosition_ = 0;
    const Item item = kItems[item_].item;
    switch (kItems[item_].kind) {
        case Kind::Choice: choice_ = CurrentChoice(item, settings_); break;
        case Kind::Tag: buffer_ = settings_.tag; break;
        case Kind::Number:
            switch (item) {
                case Item::Damping: buffer_ = Fixed(settings_.dampingSeconds, 1); break;
                case Item::Address: buffer_ = std::to_string(settings_.address); break;
                case Item::RangeLow: buffer_ = Pressure(settings_, settings_.rangeLowKpa); break;
                default: buffer_ = Pressure(settings_, settings_.rangeHighKpa); break;
            }
            break;
    }
}

void TransmitterMenu::PressWhileEditing(char code) {
    // Any key takes the refusal mark away; only a Commit that fails again brings it back. The
    // draft itself is kept, so the user can correct it.
    rejected_ = false;
    if (code == '<') {
        mode_ = Mode::Menu;
        return;
    }
    if (code == '=') {
        if (Commit()) {
            mode_ = Mode::Menu;
        } else {
            rejected_ = true;
        }
        return;
    }
    switch (kItems[item_].kind) {
        case Kind::Choice: {
            const int n = ChoiceCount(kItems[item_].item);
            // Up moves forward through the choices, while in the menu it moves back through the
            // parameters.
            if (code == '>') choice_ = (choice_ + 1) % n;
            if (code == '?') choice_ = (choice_ + n - 1) % n;
            break;
        }
        case Kind::Number: EditNumber(code); break;
        case Kind::Tag: EditTag(code); break;
    }
}

// Edits buffer_ as text and leaves the limits to Commit, so halfway states such as "-" or an empty
// buffer are allowed here. With "100.000" loaded, the keys '2', ':' and '5' give "2", "2." and
// "2.5". Keys that the parameter's rules do not allow are ignored.
void TransmitterMenu::EditNumber(char code) {
    const NumberRules rules = RulesFor(kItems[item_].item, settings_);
    const bool typing = (code >= '0' && code <= '9') || (code == ':' && rules.fraction);
    if (typing) {
        if (replaceOnType_) buffer_.clear();
        replaceOnType_ = false;
        // Tested after the clearing above, so the first key typed over an old value has room. In a
        // full buffer, further keys are dropped.
        if (buffer_.size() >= kMaxNumberLength) return;
        if (code == ':') {
            if (buffer_.find('.') == std::string::npos) buffer_ += '.';
        } else {
            buffer_ += code;
        }
    } else if (code == ';') {
        replaceOnType_ = false;
        if (!buffer_.empty()) buffer_.pop_back();
    } else if (code == '?' && rules.sign) {
        // On an untouched value minus begins a new negative number; once editing has begun it puts
        // a sign before what is there.
        if (replaceOnType_) {
            buffer_ = "-";
            replaceOnType_ = false;
        } else if ((buffer_.empty() || buffer_[0] != '-') && buffer_.size() < kMaxNumberLength) {
            buffer_.insert(buffer_.begin(), '-');
        }
    } else if (code == '>' && rules.sign) {
        // replaceOnType_ is left alone here: after plus on an untouched value, the next digit
        // still replaces it.
        if (!buffer_.empty() && buffer_[0] == '-') buffer_.erase(buffer_.begin());
    }
}

// Overwrites characters in place and never changes the length of buffer_, so the tag that Commit
// stores keeps its 8 characters.
void TransmitterMenu::EditTag(char code) {
    const int last = static_cast<int>(kTagLength) - 1;
    char& at = buffer_[tagPosition_];
    if (code == '>' || code == '?') {
        const int n = static_cast<int>(kTagCharacters.size());
        const std::size_t found = kTagCharacters.find(at);
        // The constructor does not check a tag's characters, so one may be outside the ring. It is
        // then treated as the space at index 0.
        const int index = found == std::string_view::npos ? 0 : static_cast<int>(found);
        // Adding n - 1 steps back by one without going negative. With 38 characters, up turns 'P'
        // (16) into 'Q' (17), and down turns a space (0) into '-' (37).
        at = kTagCharacters[(index + (code == '>' ? 1 : n - 1)) % n];
    } else if (code >= '0' && code <= '9') {
        at = code;
        tagPosition_ = std::min(tagPosition_ + 1, last);
    } else if (code == ':') {
        tagPosition_ = std::min(tagPosition_ + 1, last);
    } else if (code == ';') {
        tagPosition_ = std::max(tagPosition_ - 1, 0);
    }
}

// Stores the draft and returns true, or returns false with settings_ unchanged. Choices and tags
// are stored without a check, since the editing keys can only produce valid ones from a valid
// start; numbers have to parse and lie within their limits.
bool TransmitterMenu::Commit() {
    const Item item = kItems[item_].item;
    switch (item) {
        case Item::Unit: settings_.unit = static_cast<Unit>(choice_); return true;
        case Item::BaudRate: settings_.baud = kBaudChoices[choice_]; return true;
        case Item::Language:
            settings_.language = choice_ == 1 ? Language::Chinese : Language::English;
            return true;
        case Item::Tag: settings_.tag = buffer_; return true;
        default: break;
    }
    double value = 0.0;
    const NumberRules rules = RulesFor(item, settings_);
    if (!ParseNumber(buffer_, &value) || value < rules.low || value > rules.high) return false;
    // Back to the stored unit: 2.5 typed in bar becomes 250 kPa. Only the range cases below use
    // it.
    const double kpa = value / UnitOf(settings_).perKpa;
    switch (item) {
        case Item::Damping: settings_.dampingSeconds = value; return true;
        case Item::Address: settings_.address = static_cast<int>(value); return true;
        case Item::RangeLow:
            // The low end must stay below the high end, which also keeps the span that
            // RenderMeasurement divides by above zero. To move a range of 0 to 100 up to 150 to
            // 300, the high end has to be stored first; 150 as the low end is refused until then.
            if (kpa >= settings_.rangeHighKpa) return false;
            settings_.rangeLowKpa = kpa;
            return true;
        default:
            if (kpa <= settings_.rangeLowKpa) return false;
            settings_.rangeHighKpa = kpa;
            return true;
    }
}

Screen TransmitterMenu::Render(double pressureKpa) const {
    switch (mode_) {
        case Mode::Measurement: return RenderMeasurement(pressureKpa);
        case Mode::Menu:
            return {FitRow(ItemHeading()), FitRow(kValueIndent + ValueText()), kNoCursor};
        case Mode::Editing: break;
    }
    const Text mark = rejected_ ? texts::kRejected : texts::kEditing;
    // The heading is padded to 16 columns, which leaves four of the row's 20 for the mark.
    return {FitRow(PadRight(ItemHeading(), 16) + std::string(mark.In(settings_.language))),
            FitRow(kValueIndent + EditText()), EditCursor()};
}

Screen TransmitterMenu::RenderMeasurement(double pressureKpa) const {
    const Language lang = settings_.language;
    const std::string row1 = std::string(texts::kProcessValue.In(lang)) +
                             PadLeft(Pressure(settings_, pressureKpa), 10) + " " +
                             std::string(UnitOf(settings_).name);

    // 4-20 mA over the range, held within 3.8 and 20.5 mA like a real loop.
    const double span = settings_.rangeHighKpa - settings_.rangeLowKpa;
    // With a range of 0 to 100, 50 kPa gives 4 + 16 * 0.5 = 12 mA. The percentage is taken from
    // the clamped current, so it stops where the current does: 20.5 mA is 103.125 %.
    const double current =
        std::clamp(4.0 + 16.0 * (pressureKpa - settings_.rangeLowKpa) / span, 3.8, 20.5);
    const double percent = (current - 4.0) / 16.0 * 100.0;
    std::string row2;
    if (barGraph_) {
        constexpr int cells = 18;
        // 50 % fills 9 of the 18 cells. The clamp is needed because the current may pass both ends
        // of its scale: 103.125 % rounds to 19 cells, and a negative count would break the string
        // below.
        const int filled =
            std::clamp(static_cast<int>(std::lround(percent / 100.0 * cells)), 0, cells);
        row2 = "[" + std::string(filled, '#') + std::string(cells - filled, ' ') + "]";
    } else {
        row2 = std::string(texts::kOutput.In(lang)) + PadLeft(Fixed(current, 3), 6) + "mA" +
               PadLeft(Fixed(percent, 1) + "%", 8);
    }
    return {FitRow(row1), FitRow(row2), kNoCursor};
}

std::string TransmitterMenu::ItemHeading() const {
    const ItemInfo& info = kItems[item_];
    return std::string(info.number) + " " + std::string(info.name.In(settings_.language));
}

std::string TransmitterMenu::ValueText() const {
    const Item item = kItems[item_].item;
    switch (item) {
        case Item::Damping: return Fixed(settings_.dampingSeconds, 1) + " s";
        case Item::RangeLow:
            return Pressure(settings_, settings_.rangeLowKpa) + " " +
                   std::string(UnitOf(settings_).name);
        case Item::RangeHigh:
            return Pressure(settings_, settings_.rangeHighKpa) + " " +
                   std::string(UnitOf(settings_).name);
        case Item::Tag: return settings_.tag;
        case Item::Address: return std::to_string(settings_.address);
        // Printed from the setting itself, as CurrentChoice would turn a rate missing from the
        // table into 9600.
        case Item::BaudRate: return std::to_string(settings_.baud);
        default: return ChoiceText(item, CurrentChoice(item, settings_));
    }
}

std::string TransmitterMenu::EditText() const {
    if (kItems[item_].kind == Kind::Choice) return ChoiceText(kItems[item_].item, choice_);
    return buffer_;
}

int TransmitterMenu::EditCursor() const {
    switch (kItems[item_].kind) {
        case Kind::Choice: return kValueColumn;
        case Kind::Tag: return kValueColumn + tagPosition_;
        case Kind::Number: break;
    }
    // The cursor waits where the next character will go.
    return std::min(kValueColumn + static_cast<int>(buffer_.size()), 19);
}

}  // namespace sim
