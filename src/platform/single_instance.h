#pragma once

#include <cstdint>
#include <string>

namespace vantiro {
// The guard that keeps a second copy of the program from running for the same
// user. It exists exactly while the first copy runs and vanishes with it,
// however that copy ends.
class SingleInstanceGuard {
public:
    // Takes the guard named `name`; false when another copy holds it.
    // A guard that cannot be made at all does not refuse: the program then
    // runs as a first copy. The copy that takes it leaves `record` (a line
    // saying which copy it is) for a refused copy to read, where the
    // platform keeps one (POSIX).
    bool Acquire(const char* name, const std::string& record = {});
#ifndef _WIN32
    // As Acquire, with the users' runtime directories under `runtimeRoot`
    // instead of /run/user, so that a test need not touch the machine's.
    bool AcquireUnder(const char* name, const std::string& runtimeRoot,
                      const std::string& record = {});
#endif
    ~SingleInstanceGuard();

    // After a refusal, the record the copy holding the guard left, printable
    // characters only; empty when there is none (not yet written, or a
    // platform that keeps none).
    const std::string& HolderRecord() const {
        return holderRecord_;
    }

private:
    intptr_t handle_ = -1;
    std::string holderRecord_;
};

// Records are short: what is longer is cut here.
inline constexpr size_t kGuardRecordLimit = 256;

#ifndef _WIN32
// The user's private runtime directory, where the guard lives:
// runtimeRoot/UID when that is a real directory of the user's that no one
// else may enter, else /tmp/vantiro-UID, made so; "" when neither can be had.
std::string PrivateRuntimeDirectory(const std::string& runtimeRoot = "/run/user");
#endif

}  // namespace vantiro
