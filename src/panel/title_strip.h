#pragma once

#include <QToolButton>
#include <QWidget>

#include "link/language.h"

namespace vantiro {

// The strip that stands for a title bar: Close, the setup tool, English,
// Chinese and 9600 baud as small picture buttons, and the version's label
// on the face below them ("DEMO - simulated" in red for a demo). It tells
// what the user asked for; whoever builds it does it.
//
// Like the keypad, it lies over the face from the window's corner and is cut
// to its controls: "closeButton", "configButton", "englishButton",
// "chineseButton", "set9600Button", "versionLabel".
class TitleStrip : public QWidget {
    Q_OBJECT
public:
    TitleStrip(bool demo, QWidget* window);

    QWidget* SetupButton() const { return setupButton_; }

signals:
    void closeRequested();
    void setupRequested();
    void languageChosen(Language language);
    // The instrument is to go to 9600 baud.
    void set9600Requested();

private:
    QToolButton* setupButton_ = nullptr;
};

}  // namespace vantiro
