#pragma once

#include <QElapsedTimer>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <functional>

#include "link/language.h"
#include "panel/trend_line_choice.h"

class QComboBox;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QToolButton;

namespace vantiro {
class TrendPlot;
class TrendStore;

// The trend of the display's values: its lines with a bar of controls
// above them (the time span, follow the latest, pause, a normalised view,
// clear, save a picture, export the values) and beside them the list of
// the values seen, each by name and unit, ticked to be drawn. It reads the
// store and tells the link nothing, so an open trend changes nothing on the
// line.
//
// Its controls go by object names that say what they are ("trendPlot",
// "spanLabel", "spanBox", "followButton", "pauseButton", "normaliseButton",
// "clearButton", "savePictureButton", "exportCsvButton", "linesList").
class TrendWindow : public QWidget {
    Q_OBJECT
public:
    // language tells the panel's language, which the window follows;
    // settingsPath is the INI file the choice of lines is kept in (none:
    // kept for as long as the window is open).
    TrendWindow(TrendStore& store, std::function<Language()> language, QWidget* parent = nullptr,
                const QString& settingsPath = {});
    // The file beside the program's settings that the window keeps its own in.
    static QString SettingsPathIn(const QString& folder);

    TrendPlot* Plot() const { return plot_; }

    // The lines as drawn: SVG for a path ending in ".svg", PNG otherwise.
    // False, with the reason in *problem, when the file cannot be written.
    bool SavePicture(const QString& path, QString* problem) const;
    // Every point the store holds, as CSV.
    bool ExportCsv(const QString& path, QString* problem) const;

    // The store was told what the display shows: a following view moves on
    // with it when a redraw is due, so that the window wakes the program no
    // more often than its session does. Its own timer redraws only when the
    // store is not told in time.
    void onTrendTaken();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void BuildControls();
    void Retranslate();
    void ShowView();
    int RefreshMs() const;
    int FallbackMs() const;
    void onRefreshTimer();
    void onSpanChosen(int index);
    void onClearClicked();
    void onSavePictureClicked();
    void onExportCsvClicked();
    // Lists the store's lines, and tells the plot which to draw.
    void ShowLines();
    void onLineTicked(QListWidgetItem* item);

    TrendStore& store_;
    std::function<Language()> language_;
    Language shownIn_ = Language::english;
    TrendPlot* plot_ = nullptr;
    QLabel* spanLabel_ = nullptr;
    QComboBox* spanBox_ = nullptr;
    QToolButton* followButton_ = nullptr;
    QToolButton* pauseButton_ = nullptr;
    QToolButton* normaliseButton_ = nullptr;
    QToolButton* clearButton_ = nullptr;
    QToolButton* savePictureButton_ = nullptr;
    QToolButton* exportCsvButton_ = nullptr;
    QListWidget* linesList_ = nullptr;
    TrendLineChoice lineChoice_;
    QTimer refresh_;
    QElapsedTimer sinceRefresh_;
};

}  // namespace vantiro
