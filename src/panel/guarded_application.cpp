#include "panel/guarded_application.h"

#include <QMessageBox>

namespace vantiro {
QString ReportText(const QString& message) {
    if (!message.isEmpty() && message.back() > QLatin1Char('.')) return message + QLatin1Char('.');
    return message;
}

void ReportException(const QString& message) {
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Vantiro"), ReportText(message),
                    QMessageBox::Ok);
    box.exec();
}

bool GuardedApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        ReportException(QString::fromLocal8Bit(error.what()));
    } catch (...) {
        ReportException(QString());
    }
    return false;
}

}  // namespace vantiro
