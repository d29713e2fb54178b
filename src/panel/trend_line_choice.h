#pragma once

#include <QString>
#include <QStringList>
#include <vector>

namespace vantiro {
struct TrendKey;
class TrendSeries;

// Which of the trend's lines the user has ticked to be drawn, kept with
// the trend window's own settings in an INI file of their own (the 24
// bytes of Vantiro.cfg hold the line's settings only). A line the user has
// not chosen for is drawn when it is the process value or an output, and
// not when it is any other value, so that a screen full of secondary
// values does not crowd the trend at first. Lines go by their English
// names (TrendName), so a choice holds in either language.
class TrendLineChoice {
public:
    // Read from the file at path; an empty path keeps the choice nowhere.
    explicit TrendLineChoice(QString path = {});

    bool Drawn(const TrendKey& key) const;
    // Written to the file at once, so that the choice outlasts a crash.
    void Choose(const TrendKey& key, bool drawn);
    // The lines of the store not drawn, by their names.
    QStringList Hidden(const std::vector<TrendSeries>& lines) const;

private:
    QString path_;
    QStringList drawn_;   // ticked by the user
    QStringList hidden_;  // unticked by the user
};

}  // namespace vantiro
