#pragma once

#include <optional>
#include <string>
#include <vector>

#include "link/transport.h"

namespace vantiro {
// Why a serial device cannot be opened, in words a user can act on: what
// stands in the way and what to do about it. Plain C++ on the system's own
// views (stat, the group database, lock files, /proc); no Qt.

// Where the probes look; tests point them at a tree of their own.
struct ProbeRoots {
    std::string proc = "/proc";
    // Where serial lock files ("LCK..ttyUSB0") are kept: Qt, lockdev and
    // minicom take the first of these they may write to.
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

// The process, other than this one, that holds the device: the one named by
// a live lock file, else one with the device open. Nothing found when it
// runs as another user: its descriptors cannot be seen.
std::optional<PortHolder> FindHolder(const std::string& device, const ProbeRoots& roots = {});

// One line for standard error and tool tips. device is the name the user
// knows (/dev/ttyUSB0); systemReason the system's words, used where they add
// something (a refused setting, an unknown failure).
std::string ExplainRefusal(PortRefusal kind, const std::string& device,
                           const std::string& systemReason, const ProbeRoots& roots = {});

// What is seen to stand in the way of opening the device now, without
// opening it: not there, no permission, or held by another process (a lock
// file, or for a real line an open descriptor: a pseudo-terminal's other end
// keeps its own open without holding it). "" when nothing is seen.
std::string DeviceProblem(const std::string& path, const ProbeRoots& roots = {});

// The same for port n (COMn) as the component opens it; for the setup
// dialog's port list.
std::string PortProblem(int portNo);

}  // namespace vantiro
