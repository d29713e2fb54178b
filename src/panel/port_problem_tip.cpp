/*
 * Builds the tip from the link status and keeps the display's copy in step with it. PortProblemTip
 * depends on its arguments alone; ShowPortProblems calls it again on the session's signals, so
 * nothing is set before the first of them.
 */
#include "panel/port_problem_tip.h"

#include <QObject>
#include <QWidget>

#include "panel/error_box.h"
#include "panel/port_problem_texts.h"
#include "session/panel_session.h"

namespace vantiro {

QString PortProblemTip(const LinkStatus& status, int portNo, Language language) {
    // The empty text also clears an earlier tip once the port opens.
    if (status.portOpen || status.whyNotOpen.empty()) return {};
    const QString port = QStringLiteral("COM%1").arg(portNo);
    const QString why = QString::fromLocal8Bit(status.whyNotOpen.c_str());
    const QString subject = status.refusalSubject.empty()
                                ? port
                                : QString::fromLocal8Bit(status.refusalSubject.c_str());
    const PortProblemText text = PortProblemTextFor(status.refusal);
    // A refused line format is refused again: nothing is retried.
    const bool retried = status.refusal != PortRefusal::settingsRefused;
    if (language == Language::english) {
        return QString::fromUtf8(kCantOpenEnglish).arg(port, why) + QLatin1Char('\n') +
               QString::fromUtf8(text.english) +
               (retried ? QLatin1Char(' ') + QString::fromUtf8(kRetriedEnglish) : QString());
    }
    // The two-argument arg fills both markers in one pass, so a percent sign in the port's words
    // or the subject is not taken for a marker. The detail is filled separately for the same
    // reason.
    return FromGbk(QByteArray(kCantOpenChinese))
               .arg(port, FromGbk(QByteArray(text.chinese)).arg(subject)) +
           (retried ? FromGbk(QByteArray(kRetriedChinese)) : QString()) + QLatin1Char('\n') +
           FromGbk(QByteArray(kDetailChinese)).arg(why);
}

void ShowPortProblems(QWidget* display, const PanelSession& session) {
    // As a child of the display it is deleted along with it, which ends both connections before
    // they could reach a dead widget.
    auto* follower = new QObject(display);
    const auto show = [display, &session] {
        const QString tip =
            PortProblemTip(session.Status(), static_cast<int>(session.Link().ActiveSettings().port),
                           session.UiLanguage());
        if (tip == display->toolTip()) return;
        display->setToolTip(tip);
        display->setAccessibleDescription(tip);
    };
    QObject::connect(&session, &PanelSession::linkChanged, follower, show);
    // The language changes what the display shows.
    QObject::connect(&session, &PanelSession::displayChanged, follower, show);
}

}  // namespace vantiro
