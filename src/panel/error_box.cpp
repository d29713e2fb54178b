#include "panel/error_box.h"

#include <QMessageBox>
#include <QStringDecoder>

void ShowErrorBox(const QString& text, QWidget* parent) {
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Vantiro Error"), text, QMessageBox::Ok,
                    parent);
    box.exec();
}

QString FromGbk(const QByteArray& bytes) {
    QStringDecoder gbk("GBK");
    return gbk.decode(bytes);
}
