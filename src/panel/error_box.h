#pragma once

#include <QByteArray>
#include <QString>

#include "link/language.h"

class QWidget;

namespace vantiro {

// The program's own modal error message: caption "Vantiro Error", the stop
// icon and a single OK button. With closeAfterMs it closes by itself after
// that long when nobody has clicked.
void ShowErrorBox(const QString& text, QWidget* parent = nullptr, int closeAfterMs = 0);

// The program keeps its Chinese texts as GBK bytes; Qt shows Unicode.
QString FromGbk(const QByteArray& bytes);

// What a second copy says, in Chinese or English.
QString RefusalText(Language language);

}  // namespace vantiro
