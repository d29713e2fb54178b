#include "session/display_values.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>

namespace vantiro {
namespace {

enum class Label { none, processValue, output };

struct KnownLabel {
    const char16_t* text;
    Label label;
};

// The labels a measurement screen names its values by, in both of the
// display's languages.
constexpr KnownLabel kLabels[] = {
    {u"PV", Label::processValue}, {u"压力", Label::processValue}, {u"差压", Label::processValue},
    {u"OUT", Label::output},      {u"电流", Label::output},       {u"输出", Label::output},
};

// The units a transmitter measures in. A number followed by anything else
// ("12 DAMPING", "2.0 s", "9600,") is a menu's, not a measurement.
constexpr const char16_t* kUnits[] = {
    u"Pa",   u"kPa",   u"MPa",   u"hPa",  u"bar",   u"mbar", u"psi", u"kgf/cm2", u"mmH2O",
    u"mH2O", u"inH2O", u"ftH2O", u"mmHg", u"inHg",  u"Torr", u"atm", u"mA",      u"%",
    u"mV",   u"V",     u"°C",    u"℃",    u"°F",    u"m",    u"cm",  u"mm",      u"ft",
    u"in",   u"m3/h",  u"Nm3/h", u"L/h",  u"L/min", u"kg/h", u"t/h",
};

const QString kMilliampere = QStringLiteral("mA");
const QString kPercent = QStringLiteral("%");

// A number as the display wrote it, the unit after it, the label before it.
struct Group {
    Label label = Label::none;
    QString unit;  // empty only for a mark without one
    std::optional<double> value;
    int decimals = 0;
};

bool IsBarGlyph(QChar c) {
    const char16_t u = c.unicode();
    return u == '[' || u == ']' || u == '#' || u == '=' || u == '|' ||
           (u >= 0x2580 && u <= 0x259F) || u == 0x25A0 || u == 0x25A1;
}

// "[#######           ]": the measurement's bar graph, no value.
bool IsBarGraph(const QString& row) {
    bool any = false;
    for (const QChar c : row) {
        if (c == QLatin1Char(' ')) continue;
        if (!IsBarGlyph(c)) return false;
        any = true;
    }
    return any;
}

bool IsDigit(const QString& row, qsizetype i) {
    return i < row.size() && row[i] >= QLatin1Char('0') && row[i] <= QLatin1Char('9');
}

// A number starts with a digit, a point before a digit, or a sign before either.
bool StartsNumber(const QString& row, qsizetype i) {
    if (IsDigit(row, i)) return true;
    if (row[i] == QLatin1Char('.')) return IsDigit(row, i + 1);
    if (row[i] == QLatin1Char('+') || row[i] == QLatin1Char('-'))
        return IsDigit(row, i + 1) ||
               (i + 1 < row.size() && row[i + 1] == QLatin1Char('.') && IsDigit(row, i + 2));
    return false;
}

// "-----", "--.--", "*****": where the display has no value to show. A lone
// dash is no mark.
qsizetype MarkLength(const QString& row, qsizetype i) {
    const QChar mark = row[i];
    if (mark != QLatin1Char('-') && mark != QLatin1Char('*')) return 0;
    qsizetype end = i, marks = 0;
    for (; end < row.size() && (row[end] == mark || row[end] == QLatin1Char('.')); ++end)
        if (row[end] == mark) ++marks;
    return marks >= (mark == QLatin1Char('-') ? 2 : 1) ? end - i : 0;
}

// The longest known unit at i. Letters after it ("kPaX") are a word of
// their own, which no value row holds.
QString UnitAt(const QString& row, qsizetype i) {
    QString found;
    for (const char16_t* unit : kUnits) {
        const QString text = QString::fromUtf16(unit);
        const qsizetype end = i + text.size();
        if (end > row.size() || text.size() <= found.size()) continue;
        if (QStringView(row).sliced(i, text.size()).compare(text, Qt::CaseInsensitive) != 0)
            continue;
        found = text;
    }
    return found;
}

Label LabelOf(QStringView word) {
    for (const KnownLabel& known : kLabels)
        if (word.compare(QString::fromUtf16(known.text), Qt::CaseInsensitive) == 0)
            return known.label;
    return Label::none;
}

// The groups of a value row, none for a blank row or a bar graph; nothing
// when the row is not one of these.
std::optional<std::vector<Group>> RowGroups(const QString& row) {
    std::vector<Group> groups;
    if (IsBarGraph(row)) return groups;
    Label label = Label::none;  // named by the word before, for the next number
    qsizetype i = 0;
    const auto skipSpaces = [&] {
        while (i < row.size() && row[i] == QLatin1Char(' ')) ++i;
    };
    for (skipSpaces(); i < row.size(); skipSpaces()) {
        Group group{label, {}, std::nullopt, 0};
        label = Label::none;
        if (const qsizetype length = MarkLength(row, i); length > 0) {
            i += length;
        } else if (StartsNumber(row, i)) {
            const qsizetype start = i;
            ++i;  // the sign or the first digit or point
            while (IsDigit(row, i) || (i < row.size() && row[i] == QLatin1Char('.'))) ++i;
            const QString number = row.mid(start, i - start);
            if (number.count(QLatin1Char('.')) > 1) return std::nullopt;
            const qsizetype point = number.indexOf(QLatin1Char('.'));
            group.decimals = point < 0 ? 0 : static_cast<int>(number.size() - point - 1);
            group.value = std::strtod(number.toLatin1().constData(), nullptr);
        } else if (row[i].isLetter()) {
            const qsizetype start = i;
            while (i < row.size() && row[i].isLetter()) ++i;
            label = LabelOf(QStringView(row).sliced(start, i - start));
            if (label == Label::none) return std::nullopt;  // a word of a menu or a message
            if (i < row.size() && row[i] == QLatin1Char(':')) ++i;
            continue;
        } else {
            return std::nullopt;
        }
        skipSpaces();
        group.unit = i < row.size() ? UnitAt(row, i) : QString();
        i += group.unit.size();
        // Only a mark may stand without its unit: a bare number is a menu's.
        if (group.unit.isEmpty() && group.value) return std::nullopt;
        groups.push_back(group);
    }
    if (label != Label::none) return std::nullopt;  // a label naming nothing
    return groups;
}

// What a group stands for; none for a mark that says too little, and
// nothing for a group that no measurement shows.
std::optional<std::optional<Quantity>> QuantityOf(const Group& group) {
    const bool current = group.unit == kMilliampere, percent = group.unit == kPercent;
    if (group.unit.isEmpty())
        return group.label == Label::processValue ? std::optional(Quantity::processValue)
                                                  : std::nullopt;
    switch (group.label) {
        case Label::processValue: return Quantity::processValue;
        case Label::output:
            if (current) return Quantity::outputCurrent;
            if (percent) return Quantity::outputPercent;
            return std::nullopt;
        case Label::none: break;
    }
    if (current) return Quantity::outputCurrent;
    if (percent) return Quantity::outputPercent;
    return Quantity::processValue;
}

}  // namespace

std::vector<DisplayValue> DisplayValues(const DisplayReading& reading) {
    // A cursor shows while a parameter is edited.
    if (reading.cursor) return {};
    std::vector<DisplayValue> values;
    bool valueRow = false;
    for (const QString* row : {&reading.row1, &reading.row2}) {
        const std::optional<std::vector<Group>> groups = RowGroups(*row);
        if (!groups) return {};
        valueRow = valueRow || !groups->empty();
        for (const Group& group : *groups) {
            const auto quantity = QuantityOf(group);
            if (!quantity) return {};
            if (!*quantity) continue;
            const auto same = [&](const DisplayValue& v) { return v.quantity == **quantity; };
            if (std::any_of(values.begin(), values.end(), same)) return {};
            values.push_back({**quantity, group.unit, group.value, group.decimals});
        }
    }
    return valueRow ? values : std::vector<DisplayValue>{};
}

QString ShownNumber(const DisplayValue& value) {
    return value.value ? QString::number(*value.value, 'f', value.decimals) : QString();
}

}  // namespace vantiro
