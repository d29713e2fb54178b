#include "panel/error_box.h"

#include <QMessageBox>
#include <QStringDecoder>

#include "settings/config_file.h"

void ShowErrorBox(const QString& text, QWidget* parent) {
    QMessageBox box(QMessageBox::Critical, QLatin1String(kErrorCaption), text, QMessageBox::Ok,
                    parent);
    box.exec();
}

QString FromGbk(const QByteArray& bytes) {
    QStringDecoder gbk("GBK");
    return gbk.decode(bytes);
}
