#include "platform/app_dir.h"
#include "platform/executable_dir.h"

namespace vantiro {
// Everything stays beside the executable, wherever it was copied.
std::string AppDir() {
    return ExecutableDir();
}

}  // namespace vantiro
