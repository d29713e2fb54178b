#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>
#include <vector>

namespace vantiro {
// One unit of a batch: the port it hangs on and the values its run is given.
struct UnitParams {
    int port = 0;                                     // n of COMn
    std::vector<std::pair<QString, QString>> params;  // in the header's order
    int line = 0;                                     // where the file names it
};

struct ParamsTable {
    QStringList names;  // the header's, but for the port column
    std::vector<UnitParams> units;
};

// A table of units as a spreadsheet saves it: a header of names, one of
// them "port" (COMn or n), and a row a unit; comma-separated, or
// semicolon-separated as spreadsheets in many locales write it (told by the
// header). Fields may be quoted ("a, b", "say ""hi"""), a quoted field may
// span lines; spaces around an unquoted field are not part of it. UTF-8,
// with or without its byte-order mark, or else GBK. Blank lines count for
// nothing. Nothing when a row does not fit the header, a port is named
// twice or not at all, or a quote is left open: error then says where.
std::optional<ParamsTable> ReadParamsTable(const QByteArray& bytes, QString* error);

}  // namespace vantiro
