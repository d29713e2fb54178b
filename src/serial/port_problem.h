#pragma once

#include <optional>
#include <string>
#include <vector>

#include "link/transport.h"
#include "serial/uucp_lock.h"

namespace vantiro {
// Why a serial device cannot be opened, in words a user can act on: what
// stands in the way and what to do about it. Plain C++ on the system's own
// views (stat, the group database, /proc); no Qt.

// Where the probes look; tests point them at a tree of their own.
struct ProbeRoots {
    std::string proc = "/proc";
    // Where serial lock files ("LCK..ttyUSB0") are kept: lockdev, minicom
    // and Qt take the first of these they may write to.
    std::vector<std::string> lockDirs = {"/var/lock", "/run/lock", "/var/lock/lockdev", "/tmp"};
};

// Another process that has the device.
struct PortHolder {
    long pid;
    std::string name;  // its command name, "" if unknown
};

// The kind of refusal the system's error number from an opening means. A
// node without hardware behind it (a built-in port that is listed but not
// fitted) answers EIO: it is as absent as an unplugged adapter.
PortRefusal RefusalKind(int error);

// A process other than this one with the device open, for a device that
// refused an opening as busy. Nothing for a pseudo-terminal, whose other end
// keeps it open without holding it, nor for another user's process: its
// descriptors cannot be seen.
std::optional<PortHolder> FindHolder(const std::string& device, const ProbeRoots& roots = {});

// One line for standard error and tool tips. device is the name the user
// knows (/dev/ttyUSB0); systemReason the system's words, used where they add
// something (a refused setting, an unknown failure).
std::string ExplainRefusal(PortRefusal kind, const std::string& device,
                           const std::string& systemReason, const ProbeRoots& roots = {});

// The same for a lock file that keeps the device's lock from being taken:
// its holder, or the file and the command that removes it.
std::string ExplainLock(const std::string& device, const LockObstacle& obstacle,
                        const ProbeRoots& roots = {});

}  // namespace vantiro
