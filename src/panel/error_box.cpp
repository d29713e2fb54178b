/*
 * Shows an error box that blocks its caller until closed, and picks the second copy's refusal
 * text, decoding only the Chinese one from GBK.
 */
#include "panel/error_box.h"

#include <QMessageBox>
#include <QStringDecoder>
#include <QTimer>

#include "panel/error_texts.h"

namespace vantiro {
void ShowErrorBox(const QString& text, QWidget* parent, int closeAfterMs) {
    QMessageBox box(QMessageBox::Critical, QLatin1String(kErrorCaption), text, QMessageBox::Ok,
                    parent);
    // Set before exec() blocks; tied to the box, so the timer does nothing once an earlier OK has
    // ended it.
    if (closeAfterMs > 0) QTimer::singleShot(closeAfterMs, &box, &QMessageBox::accept);
    box.exec();
}

QString FromGbk(const QByteArray& bytes) {
    QStringDecoder gbk("GBK");
    return gbk.decode(bytes);
}

QString RefusalText(Language language) {
    return language == Language::chinese ? FromGbk(kRunningChinese)
                                         : QString::fromLatin1(kRunningEnglish);
}

}  // namespace vantiro
