/*
 * Keeps laid-out texts in a short list searched by string and font; when it is full, the entry
 * made longest ago goes, however recently it was drawn, and references to it end there.
 */
#include "panel/trend_text_cache.h"

#include <algorithm>

namespace vantiro {

const QStaticText& TrendTextCache::Text(const QString& text, const QFont& font) {
    const auto found = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& entry) {
        return entry.text == text && entry.font == font;
    });
    if (found != entries_.end()) return found->laidOut;
    if (entries_.size() == kKept) entries_.pop_back();
    QStaticText laidOut(text);
    laidOut.setTextFormat(Qt::PlainText);
    laidOut.prepare(QTransform(), font);
    entries_.push_front({text, font, laidOut});
    return entries_.front().laidOut;
}

}  // namespace vantiro
