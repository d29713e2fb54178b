#pragma once

#include <QFont>
#include <QStaticText>
#include <QString>
#include <deque>

namespace vantiro {
// The texts a following trend draws again and again as its view moves on
// (the times below the lines, the lines' names, the word that no value has
// shown yet), each laid out once: laying a text out costs many times what
// drawing it does.
class TrendTextCache {
public:
    // The text laid out in the font; made when first asked for.
    const QStaticText& Text(const QString& text, const QFont& font);

private:
    // More than a view shows at once, so that following lays out only the
    // times that come into view.
    static constexpr std::size_t kKept = 64;
    struct Entry {
        QString text;
        QFont font;
        QStaticText laidOut;
    };
    std::deque<Entry> entries_;  // the newest first
};

}  // namespace vantiro
