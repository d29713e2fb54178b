/*
 * Presents the panel's keys and display to Qt's accessibility layer. A factory registered with Qt
 * matches widgets by type and object name, wrapping a key as a button and the display as read-only
 * text, and leaves other widgets to Qt. Pressing a key runs the callbacks of its picture box,
 * while the display's text is read from its row widgets at each query. Changes take another path:
 * the session's signal reaches the announcer, which drops repeats and passes the rest on as Qt
 * text update events.
 */
#include "panel/accessibility.h"

#include <QAccessibleWidget>
#include <algorithm>

#include "panel/keypad_layout.h"
#include "panel/lcd_row.h"
#include "panel/picture_box.h"
#include "session/display_reading.h"
#include "session/panel_session.h"

namespace vantiro {
namespace {

// A key is a picture to Qt; to a screen reader it is a button, and its one
// action is a click, which works as a mouse click does.
class KeyAccessible : public QAccessibleWidget {
public:
    KeyAccessible(PictureBox* key, const PanelKey& panelKey)
        : QAccessibleWidget(key, QAccessible::Button),
          key_(key),
          name_(QLatin1String(panelKey.spokenName)) {}

    QString text(QAccessible::Text t) const override {
        return t == QAccessible::Name ? name_ : QAccessibleWidget::text(t);
    }
    QStringList actionNames() const override { return {pressAction()}; }
    // Press and release follow each other at once, so a key cannot be held down this way. The
    // press reports the point (0, 0), and a callback that is not set is skipped.
    void doAction(const QString& action) override {
        if (action != pressAction()) return;
        if (key_->onPressed) key_->onPressed(QPoint());
        if (key_->onReleased) key_->onReleased();
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    PictureBox* key_;
    QString name_;
};

// The display: read-only text, with no selection and no caret of its own.
class DisplayAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit DisplayAccessible(QWidget* display)
        : QAccessibleWidget(display, QAccessible::StaticText, QStringLiteral("Display")) {}

    // The cast must be explicit: the text interface is the second base, at another address than
    // this, and a void pointer would lose the difference.
    void* interface_cast(QAccessible::InterfaceType t) override {
        if (t == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(t);
    }
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name) return QStringLiteral("Display");
        if (t == QAccessible::Value) return DisplayText(widget());
        return QAccessibleWidget::text(t);
    }

    // A negative or too large end means the end of the text. The end is settled first because it
    // bounds the start: with "AB", a line break and "CD", (3, -1) gives "CD" and (9, 2) gives an
    // empty string.
    QString text(int startOffset, int endOffset) const override {
        const QString all = DisplayText(widget());
        if (endOffset < 0 || endOffset > all.size()) endOffset = static_cast<int>(all.size());
        startOffset = std::clamp(startOffset, 0, endOffset);
        return all.mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return static_cast<int>(DisplayText(widget()).size()); }
    void selection(int, int* startOffset, int* endOffset) const override {
        *startOffset = *endOffset = 0;
    }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    QRect characterRect(int) const override { return QRect(); }
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int offset, int* startOffset, int* endOffset) const override {
        *startOffset = *endOffset = offset;
        return QString();
    }
};

// Returning null lets Qt fall back to its own interface. A picture box that matches no key name
// falls through to the display test.
QAccessibleInterface* PanelInterface(const QString&, QObject* object) {
    auto* widget = qobject_cast<QWidget*>(object);
    if (!widget) return nullptr;
    if (auto* key = dynamic_cast<PictureBox*>(widget))
        for (const PanelKey& panelKey : kPanelKeys)
            if (key->objectName() == KeyObjectName(panelKey))
                return new KeyAccessible(key, panelKey);
    if (widget->objectName() == QLatin1String("display") &&
        widget->findChild<LcdRow*>(QStringLiteral("row1")))
        return new DisplayAccessible(widget);
    return nullptr;
}

}  // namespace

// Both rows must exist, or the result is empty; the cursor row is left out.
QString DisplayText(const QWidget* display) {
    const auto* row1 = display->findChild<const LcdRow*>(QStringLiteral("row1"));
    const auto* row2 = display->findChild<const LcdRow*>(QStringLiteral("row2"));
    if (!row1 || !row2) return QString();
    return RowText(row1->text()) + QLatin1Char('\n') + RowText(row2->text());
}

// Starting from the current reading keeps a first signal with the same text silent.
DisplayAnnouncer::DisplayAnnouncer(QWidget* display, const PanelSession& session)
    : QObject(display), shown_(session.Reading().Text()) {
    connect(&session, &PanelSession::displayChanged, this, &DisplayAnnouncer::Take);
}

void DisplayAnnouncer::Take(const DisplayReading& reading) {
    QString now = reading.Text();
    if (now == shown_) return;
    // After the swap now holds the old text and shown_ the new one, hence the argument order
    // below.
    std::swap(now, shown_);
    emit textChanged(now, shown_);
}

void MakePanelAccessible(QWidget* display, const PanelSession& session) {
    static const bool installed = [] {
        QAccessible::installFactory(PanelInterface);
        return true;
    }();
    (void)installed;
    auto* announcer = new DisplayAnnouncer(display, session);
    QObject::connect(announcer, &DisplayAnnouncer::textChanged, display,
                     [display](const QString& before, const QString& now) {
                         // The whole text is reported as replaced from offset 0, not just the
                         // characters that differ.
                         QAccessibleTextUpdateEvent event(display, 0, before, now);
                         QAccessible::updateAccessibility(&event);
                     });
}

}  // namespace vantiro
