/*
 * Turns the bytes of a spreadsheet export into one set of named values per port. The bytes are
 * decoded first, the separator is told from the header line, SplitRows cuts the text into rows,
 * and ReadParamsTable checks a row against the header before it makes a unit of it. The first
 * thing that does not fit ends the reading, so the caller gets a whole table or none. Rows carry
 * the line they start on, so that messages can point into the file.
 */
#include "procedure/params_table.h"

#include <QStringDecoder>
#include <algorithm>

namespace vantiro {
namespace {

// UTF-8 is tried first because its rules are strict: GBK text seldom passes as valid UTF-8, while
// a GBK decoder takes much UTF-8 for other characters. Where no GBK decoder is to be had, the
// UTF-8 result is returned even though some of its bytes did not decode.
QString Decode(QByteArray bytes) {
    if (bytes.startsWith("\xEF\xBB\xBF")) bytes.remove(0, 3);
    QStringDecoder utf8(QStringConverter::Utf8);
    const QString text = utf8.decode(bytes);
    if (!utf8.hasError()) return text;
    QStringDecoder gbk("GBK");
    return gbk.isValid() ? gbk.decode(bytes) : text;
}

struct Row {
    QStringList fields;
    int line = 0;
};

// Splits text into rows of fields. False with error for an open quote.
bool SplitRows(const QString& text, QChar separator, std::vector<Row>& rows, QString* error) {
    // Counts lines of the file, not rows: a newline inside quotes raises it too, so the row after
    // a two-line field still reports its true line.
    int line = 1;
    qsizetype i = 0;
    while (i < text.size()) {
        Row row{{}, line};
        bool rowEnds = false;
        while (!rowEnds) {
            QString field;
            // Looks past leading spaces without moving i, so that a quote behind them is still
            // seen as an opening one.
            qsizetype j = i;
            while (j < text.size() && text[j] == QLatin1Char(' ')) ++j;
            if (j < text.size() && text[j] == QLatin1Char('"')) {
                const int opened = line;
                for (i = j + 1;; ++i) {
                    if (i >= text.size()) {
                        if (error)
                            *error = QStringLiteral("line %1: a quote is never closed").arg(opened);
                        return false;
                    }
                    if (text[i] == QLatin1Char('"')) {
                        // A doubled quote stands for one. The ++i here and the loop's own step
                        // together pass both characters.
                        if (i + 1 < text.size() && text[i + 1] == QLatin1Char('"')) {
                            field += QLatin1Char('"');
                            ++i;
                            continue;
                        }
                        ++i;
                        break;
                    }
                    if (text[i] == QLatin1Char('\n')) ++line;
                    field += text[i];
                }
                // Whatever stands between the closing quote and the separator
                // is kept, as spreadsheets keep it.
                while (i < text.size() && text[i] != separator && text[i] != QLatin1Char('\n') &&
                       text[i] != QLatin1Char('\r'))
                    field += text[i++];
            } else {
                while (i < text.size() && text[i] != separator && text[i] != QLatin1Char('\n') &&
                       text[i] != QLatin1Char('\r'))
                    field += text[i++];
                field = field.trimmed();
            }
            row.fields << field;
            // A separator promises another field even at the end of the text: "3," gives two
            // fields, the second empty.
            if (i < text.size() && text[i] == separator) {
                ++i;
                continue;
            }
            rowEnds = true;
            // CR LF, LF alone and CR alone each count as one row end.
            if (i < text.size() && text[i] == QLatin1Char('\r')) ++i;
            if (i < text.size() && text[i] == QLatin1Char('\n')) ++i;
            ++line;
        }
        // An empty line comes out as a single empty field; a line of bare separators has more
        // fields and is kept.
        const bool blank = row.fields.size() == 1 && row.fields.front().isEmpty();
        if (!blank) rows.push_back(row);
    }
    return true;
}

// "COM3", "com3" or "3"; 0 for anything else.
int PortNumber(QString text) {
    if (text.startsWith(QLatin1String("COM"), Qt::CaseInsensitive)) text.remove(0, 3);
    bool ok = false;
    const int n = text.toInt(&ok);
    // 0 is free to mean "no port" because the range starts at 1: "COM12" gives 12, "COM0" and
    // "256" give 0.
    return ok && n >= 1 && n <= 255 ? n : 0;
}

}  // namespace

std::optional<ParamsTable> ReadParamsTable(const QByteArray& bytes, QString* error) {
    const auto fail = [&](const QString& why) {
        if (error) *error = why;
        return std::nullopt;
    };
    const QString text = Decode(bytes);
    const QString firstLine = text.section(QLatin1Char('\n'), 0, 0);
    // Semicolon only when the header has one and no comma: "port;low" is split at semicolons,
    // "port;a,b" at commas.
    const QChar separator =
        !firstLine.contains(QLatin1Char(',')) && firstLine.contains(QLatin1Char(';'))
            ? QLatin1Char(';')
            : QLatin1Char(',');
    std::vector<Row> rows;
    if (!SplitRows(text, separator, rows, error)) return std::nullopt;
    if (rows.empty()) return fail(QStringLiteral("no header: the first line names the columns"));

    const QStringList header = rows.front().fields;
    qsizetype portColumn = -1;
    ParamsTable table;
    for (qsizetype c = 0; c < header.size(); ++c) {
        const QString& name = header[c];
        if (name.isEmpty())
            return fail(
                QStringLiteral("line %1: column %2 has no name").arg(rows.front().line).arg(c + 1));
        // indexOf finds the first column of that name, so a repeated name shows as an index other
        // than its own.
        if (header.indexOf(name) != c)
            return fail(QStringLiteral("line %1: two columns are named \"%2\"")
                            .arg(rows.front().line)
                            .arg(name));
        if (name.compare(QLatin1String("port"), Qt::CaseInsensitive) == 0)
            portColumn = c;
        else
            table.names << name;
    }
    if (portColumn < 0)
        return fail(QStringLiteral("no \"port\" column: it names each unit's COMn"));

    for (auto row = rows.begin() + 1; row != rows.end(); ++row) {
        // Has to come before the fields are indexed by header column below, which relies on equal
        // lengths.
        if (row->fields.size() != header.size())
            return fail(QStringLiteral("line %1 has %2 fields where the header names %3")
                            .arg(row->line)
                            .arg(row->fields.size())
                            .arg(header.size()));
        UnitParams unit;
        unit.line = row->line;
        unit.port = PortNumber(row->fields[portColumn]);
        if (!unit.port)
            return fail(QStringLiteral("line %1: \"%2\" is no port: write COMn")
                            .arg(row->line)
                            .arg(row->fields[portColumn]));
        const auto samePort = [&](const UnitParams& u) { return u.port == unit.port; };
        if (const auto twice = std::find_if(table.units.begin(), table.units.end(), samePort);
            twice != table.units.end())
            return fail(QStringLiteral("line %1: COM%2 is named on line %3 already")
                            .arg(row->line)
                            .arg(unit.port)
                            .arg(twice->line));
        // Leaves out the port column just as table.names does, so params and names run in the same
        // order.
        for (qsizetype c = 0; c < header.size(); ++c)
            if (c != portColumn) unit.params.emplace_back(header[c], row->fields[c]);
        table.units.push_back(std::move(unit));
    }
    return table;
}

}  // namespace vantiro
