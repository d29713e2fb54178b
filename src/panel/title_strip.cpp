#include "panel/title_strip.h"

#include <QLabel>
#include <QToolButton>
#include <functional>
#include <string_view>

#include "panel/artwork.h"
#include "panel/panel_colours.h"
#include "panel/ui_fonts.h"
#include "panel/window_shape.h"

namespace vantiro {
namespace {

constexpr int kButtonTop = 11;
constexpr QSize kButtonSize(14, 16);
constexpr QSize kPictureSize(10, 10);

// The version's box: the face's room right of the product name, up to its
// white frame and above the display. The label is not sized by its text,
// which would have the whole font database loaded before the window first
// shows; its text is drawn from the box's top left, as a label sized by it.
constexpr QRect kVersionLabelBox(298, 83, 96, 20);

// A demo says so in the version's place, so that nobody takes its simulated
// readings for an instrument's.
constexpr char kDemoLabel[] = "DEMO - simulated";

QLabel* MakeVersionLabel(bool demo, QWidget* parent) {
    auto* label = new QLabel(
        demo ? QLatin1String(kDemoLabel) : QLatin1String("Version: " VANTIRO_VERSION), parent);
    label->setObjectName(QStringLiteral("versionLabel"));
    QFont font = ClassicUiFont();
    font.setBold(demo);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, demo ? kDemoRed : kVersionGrey);
    label->setPalette(palette);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setGeometry(kVersionLabelBox);
    return label;
}

}  // namespace

TitleStrip::TitleStrip(bool demo, QWidget* window) : QWidget(window) {
    struct TitleButton {
        const char* name;
        int left;
        const char* tip;  // English whatever the language of the other texts
        const char* picture;
        std::function<void()> clicked;
    };
    const TitleButton buttons[] = {
        {"closeButton", 388, "Close", "button_close", [this] { emit closeRequested(); }},
        {"configButton", 374, "Config", "button_config", [this] { emit setupRequested(); }},
        {"englishButton", 307, "English", "button_english",
         [this] { emit languageChosen(Language::english); }},
        {"chineseButton", 321, "Chinese", "button_chinese",
         [this] { emit languageChosen(Language::chinese); }},
        {"set9600Button", 335, "Set 9600Bps", "button_9600", [this] { emit set9600Requested(); }},
    };
    QRegion outline;
    for (const TitleButton& entry : buttons) {
        auto* button = new QToolButton(this);
        button->setObjectName(QLatin1String(entry.name));
        // Both drawings: the icon picks the one for the screen it is drawn on.
        QIcon icon;
        for (qreal ratio : {1.0, 2.0})
            icon.addPixmap(WithTransparentColour(ArtPicture(QLatin1String(entry.picture), ratio)));
        button->setIcon(icon);
        button->setIconSize(kPictureSize);
        // Flat over the picture, framed only under the pointer.
        button->setAutoRaise(true);
        button->setFocusPolicy(Qt::NoFocus);
        button->setToolTip(QLatin1String(entry.tip));
        button->setAccessibleName(button->toolTip());  // it has no text of its own
        button->setGeometry(QRect(QPoint(entry.left, kButtonTop), kButtonSize));
        connect(button, &QToolButton::clicked, this, entry.clicked);
        if (entry.name == std::string_view("configButton")) setupButton_ = button;
        outline += button->geometry();
    }
    outline += MakeVersionLabel(demo, this)->geometry();
    setGeometry(QRect(QPoint(0, 0), outline.boundingRect().bottomRight()));
    setMask(outline);
}

}  // namespace vantiro
