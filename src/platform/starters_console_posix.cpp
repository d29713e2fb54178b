/*
 * An empty body lets callers skip a platform check of their own.
 */
#include "platform/starters_console.h"

namespace vantiro {
void UseStartersConsole() {}

}  // namespace vantiro
