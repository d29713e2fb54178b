#include "session/display_values.h"

#include <QStringList>
#include <algorithm>
#include <cstdlib>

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

// The units a transmitter measures in, known in any case and at any length.
constexpr const char16_t* kUnits[] = {
    u"Pa",   u"kPa",   u"MPa",   u"hPa",  u"bar",   u"mbar", u"psi", u"kgf/cm2", u"mmH2O",
    u"mH2O", u"inH2O", u"ftH2O", u"mmHg", u"inHg",  u"Torr", u"atm", u"mA",      u"%",
    u"mV",   u"V",     u"°C",    u"℃",    u"°F",    u"m",    u"cm",  u"mm",      u"ft",
    u"in",   u"m3/h",  u"Nm3/h", u"L/h",  u"L/min", u"kg/h", u"t/h",
};

// Any other word this short, of the characters units are written with,
// may be a unit: "C", "degC", "GPM", "l/s", "m3/h". A menu's longer words
// ("RANGE", "DAMPING") are not; which of the short ones are takes the
// screen's history (measurement_screens.h). Widths in display columns: a
// Chinese character takes two.
constexpr int kWidestWordUnit = 4;   // of letters only
constexpr int kWidestOtherUnit = 6;  // with digits, "/" or signs

const QString kMilliampere = QStringLiteral("mA");
const QString kPercent = QStringLiteral("%");
const QString kBarShape = QStringLiteral("[bar]");
const QString kNumberShape = QStringLiteral("#");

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

qsizetype NumberEnd(const QString& row, qsizetype i) {
    ++i;  // the sign or the first digit or point
    while (IsDigit(row, i) || (i < row.size() && row[i] == QLatin1Char('.'))) ++i;
    return i;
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

bool StartsUnit(QChar c) {
    return c.isLetter() || c == QLatin1Char('%') || c == QChar(0x00B0) || c == QChar(0x2103);
}

bool InUnit(QChar c) {
    return StartsUnit(c) || c.isDigit() || c == QLatin1Char('/') || c == QChar(0x00B2) ||
           c == QChar(0x00B3) || c == QChar(0x00B7);
}

bool IsKnownUnit(QStringView word) {
    return std::any_of(std::begin(kUnits), std::end(kUnits), [word](const char16_t* unit) {
        return word.compare(QString::fromUtf16(unit), Qt::CaseInsensitive) == 0;
    });
}

// A word that ends with its colon ("pv:") names as the word.
QStringView Unpunctuated(QStringView word) {
    return word.endsWith(QLatin1Char(':')) ? word.chopped(1) : word;
}

Label LabelOf(QStringView word) {
    word = Unpunctuated(word);
    for (const KnownLabel& known : kLabels)
        if (word.compare(QString::fromUtf16(known.text), Qt::CaseInsensitive) == 0)
            return known.label;
    return Label::none;
}

// What a row is made of, left to right.
struct Token {
    enum class Kind { word, number, mark } kind = Kind::word;
    QString text;  // as shown
    std::optional<double> value;
    int decimals = 0;
    QString unit;  // after a number or mark; empty for none
    bool glued = false;
};

// The unit-like word at i or after spaces from it, as a whole word (up to
// a space or the row's end); empty for none. On one, i moves past it.
QString UnitAt(const QString& row, qsizetype& i, bool* glued = nullptr) {
    qsizetype start = i;
    while (start < row.size() && row[start] == QLatin1Char(' ')) ++start;
    if (start == row.size() || !StartsUnit(row[start])) return {};
    qsizetype end = start;
    for (; end < row.size() && row[end] != QLatin1Char(' '); ++end)
        if (!InUnit(row[end])) return {};
    const QString word = row.mid(start, end - start);
    if (!IsKnownUnit(word)) {
        int width = 0;
        bool lettersOnly = true;
        for (const QChar c : word) {
            width += c.unicode() >= 0x2E80 ? 2 : 1;
            lettersOnly = lettersOnly && c.isLetter();
        }
        if (width > (lettersOnly ? kWidestWordUnit : kWidestOtherUnit)) return {};
    }
    if (glued) *glued = start == i;
    i = end;
    return word;
}

// A number glued to the word before it ("PV52.04kPa") is split from it
// when a unit is glued to the number and ends the word: "T1" and "PT-101"
// stay words.
qsizetype GluedNumberAt(const QString& row, qsizetype start, qsizetype end) {
    for (qsizetype at = start + 1; at < end; ++at) {
        if (!StartsNumber(row, at)) continue;
        qsizetype i = NumberEnd(row, at);
        bool glued = false;
        if (i < end && !UnitAt(row, i, &glued).isEmpty() && glued && i == end) return at;
    }
    return end;
}

// The tokens of a row; none for a blank row and a bar graph.
std::vector<Token> Tokens(const QString& row) {
    std::vector<Token> tokens;
    if (IsBarGraph(row)) return tokens;
    for (qsizetype i = 0;;) {
        while (i < row.size() && row[i] == QLatin1Char(' ')) ++i;
        if (i == row.size()) break;
        Token token;
        if (const qsizetype length = MarkLength(row, i); length > 0) {
            token.kind = Token::Kind::mark;
            token.text = row.mid(i, length);
            i += length;
        } else if (StartsNumber(row, i) &&
                   row.mid(i, NumberEnd(row, i) - i).count(QLatin1Char('.')) <= 1) {
            const qsizetype end = NumberEnd(row, i);
            token.kind = Token::Kind::number;
            token.text = row.mid(i, end - i);
            const qsizetype point = token.text.indexOf(QLatin1Char('.'));
            token.decimals = point < 0 ? 0 : static_cast<int>(token.text.size() - point - 1);
            token.value = std::strtod(token.text.toLatin1().constData(), nullptr);
            i = end;
        } else {
            qsizetype end = i;
            while (end < row.size() && row[end] != QLatin1Char(' ')) ++end;
            end = GluedNumberAt(row, i, end);
            token.text = row.mid(i, end - i);
            i = end;
            tokens.push_back(token);
            continue;
        }
        token.unit = UnitAt(row, i, &token.glued);
        tokens.push_back(token);
    }
    return tokens;
}

// A value with the label of its own words, before the screen says which
// value is which.
struct Named {
    DisplayValue value;
    Label label = Label::none;
    bool ownWords = false;
};

void AddRowValues(const std::vector<Token>& tokens, std::vector<Named>& values) {
    QStringList words;
    QString lastName;
    for (const Token& token : tokens) {
        if (token.kind == Token::Kind::word ||
            (token.kind == Token::Kind::number && token.unit.isEmpty())) {
            words << token.text;  // a bare number is a menu's page or a name's part
            continue;
        }
        const bool ownWords = !words.isEmpty();
        if (ownWords) {
            words.last() = Unpunctuated(words.last()).toString();
            lastName = words.join(QLatin1Char(' '));
        }
        const Label label = ownWords ? LabelOf(words.join(QLatin1Char(' '))) : Label::none;
        words.clear();
        // A mark without its unit says which value it stands for only by a
        // known label.
        if (token.unit.isEmpty() && label != Label::processValue) continue;
        values.push_back({{Quantity::other, token.unit, token.value, token.decimals, lastName},
                          label,
                          ownWords});
    }
}

bool IsUnit(const QString& unit, const QString& known) {
    return unit.compare(known, Qt::CaseInsensitive) == 0;
}

// Which value is which: one process value and one output of each unit at
// most; any more are others.
std::vector<DisplayValue> Assigned(std::vector<Named> values) {
    const auto taken = [&values](Quantity quantity) {
        return std::any_of(values.begin(), values.end(),
                           [quantity](const Named& v) { return v.value.quantity == quantity; });
    };
    for (Named& named : values) {
        DisplayValue& value = named.value;
        const bool output = !named.ownWords || named.label == Label::output;
        if (named.label == Label::processValue) {
            if (!taken(Quantity::processValue)) value.quantity = Quantity::processValue;
        } else if (output && IsUnit(value.unit, kMilliampere)) {
            if (!taken(Quantity::outputCurrent)) value.quantity = Quantity::outputCurrent;
        } else if (output && IsUnit(value.unit, kPercent)) {
            if (!taken(Quantity::outputPercent)) value.quantity = Quantity::outputPercent;
        }
    }
    if (!taken(Quantity::processValue))
        for (Named& named : values)
            if (named.value.quantity == Quantity::other && named.label != Label::output &&
                !IsUnit(named.value.unit, kMilliampere) && !IsUnit(named.value.unit, kPercent)) {
                named.value.quantity = Quantity::processValue;
                break;
            }
    std::vector<DisplayValue> assigned;
    assigned.reserve(values.size());
    for (Named& named : values) assigned.push_back(std::move(named.value));
    return assigned;
}

// Whether a row holds only what the panel's lists know: known labels, each
// naming the number or mark after it, numbers in known units, marks.
bool KnownRow(const std::vector<Token>& tokens) {
    bool naming = false;  // a label waits for its number
    for (const Token& token : tokens) {
        if (token.kind == Token::Kind::word) {
            if (LabelOf(token.text) == Label::none) return false;
            naming = true;
            continue;
        }
        naming = false;
        if (token.unit.isEmpty() ? token.kind == Token::Kind::number : !IsKnownUnit(token.unit))
            return false;
    }
    return !naming;
}

}  // namespace

std::vector<DisplayValue> ScreenValues(const DisplayReading& reading) {
    // A cursor shows while a parameter is edited.
    if (reading.cursor) return {};
    std::vector<Named> values;
    for (const QString* row : {&reading.row1, &reading.row2}) AddRowValues(Tokens(*row), values);
    return Assigned(std::move(values));
}

QString ScreenShape(const DisplayReading& reading) {
    QStringList rows;
    for (const QString* row : {&reading.row1, &reading.row2}) {
        if (IsBarGraph(*row)) {
            rows << kBarShape;
            continue;
        }
        QStringList parts;
        for (const Token& token : Tokens(*row)) {
            if (token.kind == Token::Kind::word) {
                parts << token.text;
                continue;
            }
            parts << kNumberShape + (token.unit.isEmpty() ? QString()
                                     : token.glued        ? token.unit
                                                          : QLatin1Char(' ') + token.unit);
        }
        rows << parts.join(QLatin1Char(' '));
    }
    return rows.join(QLatin1Char('\n'));
}

std::vector<DisplayValue> DisplayValues(const DisplayReading& reading) {
    if (reading.cursor) return {};
    for (const QString* row : {&reading.row1, &reading.row2})
        if (!KnownRow(Tokens(*row))) return {};
    std::vector<DisplayValue> values = ScreenValues(reading);
    const bool others = std::any_of(values.begin(), values.end(), [](const DisplayValue& v) {
        return v.quantity == Quantity::other;
    });
    if (others) return {};
    return values;
}

QString ShownNumber(const DisplayValue& value) {
    return value.value ? QString::number(*value.value, 'f', value.decimals) : QString();
}

}  // namespace vantiro
