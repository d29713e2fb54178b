#pragma once

#include <QString>

#include "link/language.h"
#include "session/link_status.h"

class QWidget;

namespace vantiro {
class PanelSession;

// Why the port cannot be opened and what to do, in the panel's language,
// for the display's tool tip; empty while the port is open.
QString PortProblemTip(const LinkStatus& status, int portNo, Language language);

// Shows PortProblemTip as the display's tool tip and accessible
// description while "Can't Open" shows, and takes it away once the port
// opens. It follows the session's link and its language; a child of the
// display.
void ShowPortProblems(QWidget* display, const PanelSession& session);

}  // namespace vantiro
