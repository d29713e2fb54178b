/*
 * Ties a bar of controls and a list of lines to the plot, decides when the plot redraws, and
 * writes pictures and CSV files. The buttons act on the plot directly; when the wheel or a drag
 * changes the view, viewChanged runs ShowView, which brings the controls back in line. Redraws are
 * prompted by the store's news through onTrendTaken or by a fallback timer, and both end in
 * onRefreshTimer, which restarts the clock and the timer. Texts follow shownIn_, so a new language
 * is picked up at the next redraw.
 */
#include "panel/trend_window.h"

#include <QBuffer>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPixmap>
#include <QSaveFile>
#ifdef VANTIRO_SVG_PICTURES
#include <QSvgGenerator>
#endif
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <iterator>

#include "panel/error_box.h"
#include "panel/trend_painter.h"
#include "panel/trend_plot.h"
#include "panel/trend_texts.h"
#include "session/trend_csv.h"
#include "session/trend_store.h"

namespace vantiro {
namespace {

// A picture of a window too small to read is drawn at this size at least.
constexpr QSize kSmallestPicture(640, 360);
// A Qt without its Svg module (the one built for Windows) writes PNG only.
#ifdef VANTIRO_SVG_PICTURES
const QString kPictureFilters = QStringLiteral("PNG (*.png);;SVG (*.svg)");
#else
const QString kPictureFilters = QStringLiteral("PNG (*.png)");
#endif
// A following view is redrawn when its newest pixel column has moved on,
// but at most twice a second and at least every five seconds.
constexpr qint64 kFastestRefreshMs = 500;
constexpr qint64 kSlowestRefreshMs = 5'000;
// The store is told at the supervisor's ticks, 100 ms apart: one a little
// early for a redraw is taken rather than waiting for the next.
constexpr qint64 kEarlyTakenMs = 50;

// The button stays blank until Retranslate gives it its text.
QToolButton* MakeButton(QWidget* parent, const char* name, bool checkable) {
    auto* button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setCheckable(checkable);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return button;
}

// Written whole or not at all: a file that was there stays as it was when
// the new one cannot be written.
bool WriteFile(const QString& path, const QByteArray& bytes, QString* problem) {
    // QSaveFile writes to a temporary file and puts it in place only on commit. A failed open or a
    // short write ends the chain before commit, and the destructor then discards what was written.
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit())
        return true;
    if (problem) *problem = file.errorString();
    return false;
}

}  // namespace

// The order counts: BuildControls connects buttons to plot_, so the plot comes first, and
// Retranslate fills controls that must exist by then. Retranslate also calls language_, which
// therefore has to be callable already here.
TrendWindow::TrendWindow(TrendStore& store, std::function<Language()> language, QWidget* parent,
                         const QString& settingsPath)
    : QWidget(parent, Qt::Window),
      store_(store),
      language_(std::move(language)),
      lineChoice_(settingsPath) {
    setObjectName(QStringLiteral("trendWindow"));
    plot_ = new TrendPlot(store_, this);
    plot_->setObjectName(QStringLiteral("trendPlot"));
    BuildControls();
    auto* bar = new QHBoxLayout;
    bar->addWidget(spanLabel_);
    bar->addWidget(spanBox_);
    for (QToolButton* button : {followButton_, pauseButton_, normaliseButton_, clearButton_,
                                savePictureButton_, exportCsvButton_})
        bar->addWidget(button);
    bar->addStretch();
    auto* view = new QHBoxLayout;
    view->addWidget(plot_, 1);
    view->addWidget(linesList_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addLayout(view, 1);
    resize(1140, 520);

    connect(plot_, &TrendPlot::viewChanged, this, &TrendWindow::ShowView);
    connect(&refresh_, &QTimer::timeout, this, &TrendWindow::onRefreshTimer);
    Retranslate();
    ShowView();
}

void TrendWindow::BuildControls() {
    spanBox_ = new QComboBox(this);
    spanBox_->setObjectName(QStringLiteral("spanBox"));
    // Blank entries for Retranslate to fill. An entry's index is its index in kSpanChoices, which
    // onSpanChosen and ShowView rely on.
    for (int i = 0; i < static_cast<int>(std::size(kSpanChoices)); ++i) spanBox_->addItem({});
    // activated comes only from the user's choice, so ShowView can set the current index without
    // setting the span again.
    connect(spanBox_, &QComboBox::activated, this, &TrendWindow::onSpanChosen);
    // A screen reader names the list by its label (on Linux a list's own
    // name is its current entry).
    spanLabel_ = new QLabel(this);
    spanLabel_->setObjectName(QStringLiteral("spanLabel"));
    spanLabel_->setBuddy(spanBox_);

    followButton_ = MakeButton(this, "followButton", true);
    // Checked before it is connected: the plot follows from the start and need not be told.
    followButton_->setChecked(true);
    connect(followButton_, &QToolButton::toggled, plot_, &TrendPlot::SetFollowing);
    pauseButton_ = MakeButton(this, "pauseButton", true);
    connect(pauseButton_, &QToolButton::toggled, plot_, &TrendPlot::SetPaused);
    normaliseButton_ = MakeButton(this, "normaliseButton", true);
    connect(normaliseButton_, &QToolButton::toggled, plot_, &TrendPlot::SetNormalised);
    clearButton_ = MakeButton(this, "clearButton", false);
    connect(clearButton_, &QToolButton::clicked, this, &TrendWindow::onClearClicked);
    savePictureButton_ = MakeButton(this, "savePictureButton", false);
    connect(savePictureButton_, &QToolButton::clicked, this, &TrendWindow::onSavePictureClicked);
    exportCsvButton_ = MakeButton(this, "exportCsvButton", false);
    connect(exportCsvButton_, &QToolButton::clicked, this, &TrendWindow::onExportCsvClicked);

    linesList_ = new QListWidget(this);
    linesList_->setObjectName(QStringLiteral("linesList"));
    linesList_->setFixedWidth(180);
    connect(linesList_, &QListWidget::itemChanged, this, &TrendWindow::onLineTicked);
}

QString TrendWindow::SettingsPathIn(const QString& folder) {
    return QDir(folder).filePath(QStringLiteral("Vantiro-trend.ini"));
}

// Listed afresh only when the store's lines or the language changed, so
// that a redraw costs the list nothing.
void TrendWindow::ShowLines() {
    const std::vector<TrendSeries>& lines = store_.Series();
    bool listed = linesList_->count() == static_cast<int>(lines.size());
    for (int i = 0; listed && i < linesList_->count(); ++i) {
        // An item is compared by its stored name and its shown text; the text is what differs
        // after a change of language.
        const TrendKey& key = lines[static_cast<size_t>(i)].Key();
        listed = linesList_->item(i)->data(Qt::UserRole).toString() == TrendName(key) &&
                 linesList_->item(i)->text() == TrendPainter::LineName(key, shownIn_);
    }
    if (!listed) {
        // itemChanged also fires for changes made in code. Unblocked, setData below would reach
        // onLineTicked before the tick is set, and the line would be recorded as not drawn.
        const QSignalBlocker blocker(linesList_);
        linesList_->clear();
        for (int i = 0; i < static_cast<int>(lines.size()); ++i) {
            const TrendKey& key = lines[static_cast<size_t>(i)].Key();
            QPixmap swatch(12, 12);
            // The colour goes by the line's place in the store's series, so the list keeps that
            // order.
            swatch.fill(TrendPainter::LineColour(i));
            auto* item = new QListWidgetItem(QIcon(swatch), TrendPainter::LineName(key, shownIn_),
                                             linesList_);
            item->setData(Qt::UserRole, TrendName(key));
            // Without the selectable flag a row can be ticked but not highlighted.
            item->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
            item->setCheckState(lineChoice_.Drawn(key) ? Qt::Checked : Qt::Unchecked);
        }
    }
    // Done even when the list stands as it was; the plot ignores an unchanged set.
    plot_->SetHidden(lineChoice_.Hidden(lines));
}

// The item carries only the line's name, so its key is looked up in the store. If the store no
// longer has such a line, no choice is recorded.
void TrendWindow::onLineTicked(QListWidgetItem* item) {
    for (const TrendSeries& line : store_.Series())
        if (TrendName(line.Key()) == item->data(Qt::UserRole).toString())
            lineChoice_.Choose(line.Key(), item->checkState() == Qt::Checked);
    plot_->SetHidden(lineChoice_.Hidden(store_.Series()));
}

// Each control's text is also its name to a screen reader.
void TrendWindow::Retranslate() {
    // shownIn_ is set first because ShowLines, called at the end, names the lines by it.
    const Language language = shownIn_ = language_();
    setWindowTitle(Shown(kTrendTitleText, language));
    for (int i = 0; i < static_cast<int>(std::size(kSpanChoices)); ++i)
        spanBox_->setItemText(i, Shown(kSpanChoices[i].text, language));
    spanLabel_->setText(Shown(kSpanText, language));
    spanBox_->setAccessibleName(spanLabel_->text());
    spanBox_->setToolTip(spanLabel_->text());
    const std::pair<QToolButton*, const MenuText*> buttons[] = {
        {followButton_, &kFollowText},
        {pauseButton_, &kPauseText},
        {normaliseButton_, &kNormaliseText},
        {clearButton_, &kClearText},
        {savePictureButton_, &kSaveTrendPictureText},
        {exportCsvButton_, &kExportCsvText},
    };
    for (const auto& [button, text] : buttons) {
        button->setText(Shown(*text, language));
        button->setAccessibleName(button->text());
    }
    plot_->setAccessibleName(Shown(kTrendPlotText, language));
    plot_->SetLanguage(language);
    linesList_->setAccessibleName(Shown(kLinesText, language));
    linesList_->setToolTip(linesList_->accessibleName());
    ShowLines();
}

// The controls say what the wheel or a drag made of the view, and the
// redraws keep pace with its pixel columns.
void TrendWindow::ShowView() {
    // Keeps the button's toggled signal from calling SetFollowing with the value just read from
    // the plot.
    const QSignalBlocker blocker(followButton_);
    followButton_->setChecked(plot_->Following());
    const auto* preset =
        std::find_if(std::begin(kSpanChoices), std::end(kSpanChoices),
                     [this](const SpanChoice& choice) { return choice.ms == plot_->SpanMs(); });
    // The wheel can leave a span that is not on offer: one notch out from 60,000 ms gives 75,000
    // ms, and the box then shows no entry.
    spanBox_->setCurrentIndex(
        preset == std::end(kSpanChoices) ? -1 : static_cast<int>(preset - kSpanChoices));
    // This does not start a stopped timer, so a window not yet shown stays idle until showEvent.
    refresh_.setInterval(FallbackMs());
}

// Catches up at once on what came while the window was hidden, and starts the timer that hideEvent
// stopped.
void TrendWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    onRefreshTimer();
}

// At an interval of 500 ms, news after 450 ms is enough for a redraw. The clock is invalid until
// the first redraw, which showEvent makes.
void TrendWindow::onTrendTaken() {
    if (isVisible() && sinceRefresh_.isValid() &&
        sinceRefresh_.elapsed() >= RefreshMs() - kEarlyTakenMs)
        onRefreshTimer();
}

void TrendWindow::hideEvent(QHideEvent* event) {
    refresh_.stop();
    QWidget::hideEvent(event);
}

// The language comes first so that the lines are listed in it, and the lines before the plot so
// that it draws with the current hidden set. Restarting the timer each time keeps it from firing
// while the store's news arrives in time.
void TrendWindow::onRefreshTimer() {
    if (language_() != shownIn_) Retranslate();
    ShowLines();
    plot_->Refresh();
    sinceRefresh_.start();
    refresh_.start(FallbackMs());
}

// The time one pixel column stands for, kept within the limits. At 1,000 pixels, one hour gives
// 3,600 ms; one minute gives 60 ms, raised to 500; 24 hours give 86,400 ms, cut to 5,000. A width
// of zero counts as one.
int TrendWindow::RefreshMs() const {
    const qint64 columnMs = plot_->SpanMs() / std::max(plot_->width(), 1);
    return static_cast<int>(std::clamp(columnMs, kFastestRefreshMs, kSlowestRefreshMs));
}

// Half as long again as a redraw's interval: a session polling its
// instrument tells the store long before.
int TrendWindow::FallbackMs() const {
    return RefreshMs() * 3 / 2;
}

// SetSpan does not emit viewChanged, so ShowView is called here to fit the redraw interval to the
// new span.
void TrendWindow::onSpanChosen(int index) {
    plot_->SetSpan(kSpanChoices[index].ms);
    ShowView();
}

void TrendWindow::onClearClicked() {
    store_.Clear();
    ShowLines();
    plot_->Refresh();
}

// Draws the plot's current view without the cross-hair, in memory first, so that the file is
// touched only by WriteFile. Width and height are raised separately: a plot of 500 by 400 is drawn
// at 640 by 400.
bool TrendWindow::SavePicture(const QString& path, QString* problem) const {
    const QSize size = plot_->size().expandedTo(kSmallestPicture);
    TrendView view = plot_->View();
    view.crossX.reset();
    const TrendPainter trend(store_, view, shownIn_);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
#ifdef VANTIRO_SVG_PICTURES
    if (QFileInfo(path).suffix().compare(QLatin1String("svg"), Qt::CaseInsensitive) == 0) {
        QSvgGenerator svg;
        svg.setOutputDevice(&buffer);
        svg.setSize(size);
        svg.setViewBox(QRect(QPoint(), size));
        svg.setTitle(windowTitle());
        // Declared after the generator, so it is destroyed first; that finishes the SVG before the
        // bytes are written out below.
        QPainter painter(&svg);
        painter.setFont(plot_->font());
        trend.Paint(painter, QRect(QPoint(), size));
    } else
#endif
    {
        // A new QImage has undefined pixels, so Paint has to cover the whole rectangle.
        QImage picture(size, QImage::Format_RGB32);
        {
            // The inner block ends the painter before the image is saved.
            QPainter painter(&picture);
            painter.setFont(plot_->font());
            trend.Paint(painter, picture.rect());
        }
        picture.save(&buffer, "PNG");
    }
    return WriteFile(path, bytes, problem);
}

bool TrendWindow::ExportCsv(const QString& path, QString* problem) const {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    WriteTrendCsv(store_, buffer);
    return WriteFile(path, buffer.data(), problem);
}

void TrendWindow::onSavePictureClicked() {
    QString filter;
    QString path = QFileDialog::getSaveFileName(
        this, Shown(kSaveTrendPictureText, shownIn_),
        QDir::home().filePath(QStringLiteral("vantiro-trend.png")), kPictureFilters, &filter);
    if (path.isEmpty()) return;
    // SavePicture picks the format by the suffix, so a missing one is added first, from the chosen
    // filter: "trend" under SVG becomes "trend.svg". A suffix already typed is kept, whatever the
    // filter.
    if (QFileInfo(path).suffix().isEmpty())
        path += filter.startsWith(QLatin1String("SVG")) ? QStringLiteral(".svg")
                                                        : QStringLiteral(".png");
    QString problem;
    if (!SavePicture(path, &problem))
        ShowErrorBox(FileProblem(kTrendPictureFailedText, path, problem), this);
}

void TrendWindow::onExportCsvClicked() {
    const QString path = QFileDialog::getSaveFileName(
        this, Shown(kExportCsvText, shownIn_),
        QDir::home().filePath(QStringLiteral("vantiro-trend.csv")), QStringLiteral("CSV (*.csv)"));
    // An empty path means the dialog was cancelled.
    if (path.isEmpty()) return;
    QString problem;
    if (!ExportCsv(path, &problem))
        ShowErrorBox(FileProblem(kTrendExportFailedText, path, problem), this);
}

}  // namespace vantiro
