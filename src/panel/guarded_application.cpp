#include "panel/guarded_application.h"

#include <QDir>
#include <QIcon>
#include <QIconEngine>
#include <QMessageBox>
#include <QPainter>

#include "panel/picture_file.h"

namespace vantiro {
namespace {

// The program's icon, read from the program's pictures (:/icons/) when a
// window first needs it: the application object that sets it exists before
// the program has registered its pictures.
class ProgramIconEngine : public QIconEngine {
public:
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode,
               QIcon::State state) override {
        Loaded().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return Loaded().actualSize(size, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return Loaded().pixmap(size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
        return Loaded().availableSizes(mode, state);
    }
    QString key() const override { return QStringLiteral("vantiro_program"); }
    QIconEngine* clone() const override { return new ProgramIconEngine; }

private:
    const QIcon& Loaded() {
        if (icon_.isNull()) {
            const QDir pictures(QStringLiteral(":/icons"));
            for (const QString& name : pictures.entryList({QStringLiteral("vantiro_*.pixels")}))
                icon_.addPixmap(QPixmap::fromImage(PictureFromResource(pictures.filePath(name))));
        }
        return icon_;
    }

    QIcon icon_;
};

}  // namespace

GuardedApplication::GuardedApplication(int& argc, char** argv) : QApplication(argc, argv) {
    // On X11 the application name is the window class (WM_CLASS "vantiro",
    // "Vantiro"), which the desktop entry's StartupWMClass names; Wayland
    // uses the desktop file name instead.
    setApplicationName(QStringLiteral("Vantiro"));
    setDesktopFileName(QString::fromLatin1(kApplicationId));
    setWindowIcon(QIcon(new ProgramIconEngine));
}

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
