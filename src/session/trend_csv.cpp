/*
 * Builds the whole table in memory, a header and then a walk over the store's slots, and hands it
 * to the device in one write.
 */
#include "session/trend_csv.h"

#include <QDateTime>
#include <QIODevice>
#include <QStringList>
#include <optional>

#include "session/display_recorder.h"
#include "session/trend_store.h"

namespace vantiro {

bool WriteTrendCsv(const TrendStore& store, QIODevice& to) {
    QStringList header{QStringLiteral("time")};
    for (const TrendSeries& series : store.Series()) header << CsvField(TrendName(series.Key()));
    QByteArray text = header.join(QLatin1Char(',')).toUtf8() + "\r\n";
    // With no lines the two ends are equal and only the header is written.
    for (qint64 slot = store.FirstSlot(); slot < store.EndSlot(); ++slot) {
        QStringList fields{
            QDateTime::fromMSecsSinceEpoch(TrendStore::SlotTime(slot)).toString(Qt::ISODateWithMs)};
        bool any = false;
        for (const TrendSeries& series : store.Series()) {
            const std::optional<double> value = series.At(slot);
            any = any || value.has_value();
            // A gap still adds its field, or later values would slide under the wrong heading.
            fields << (value ? QString::number(*value, 'f', series.Decimals()) : QString());
        }
        if (any) text += fields.join(QLatin1Char(',')).toUtf8() + "\r\n";
    }
    // An error's -1 differs from the size too.
    return to.write(text) == text.size();
}

}  // namespace vantiro
