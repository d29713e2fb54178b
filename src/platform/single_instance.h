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
    // runs as a first copy.
    bool Acquire(const char* name);
#ifndef _WIN32
    // As Acquire, with the users' runtime directories under `runtimeRoot`
    // instead of /run/user, so that a test need not touch the machine's.
    bool AcquireUnder(const char* name, const std::string& runtimeRoot);
#endif
    ~SingleInstanceGuard();

private:
    intptr_t handle_ = -1;
};

#ifndef _WIN32
// The user's private runtime directory, where the guard lives:
// runtimeRoot/UID when that is a real directory of the user's that no one
// else may enter, else /tmp/vantiro-UID, made so; "" when neither can be had.
std::string PrivateRuntimeDirectory(const std::string& runtimeRoot = "/run/user");
#endif

}  // namespace vantiro
