#include <grp.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/port_path.h"
#include "serial/port_problem.h"

namespace vantiro {
namespace {

namespace fs = std::filesystem;

// Serial lock files are named after the device below /dev, a slash made an
// underscore: LCK..ttyUSB0, LCK..pts_5.
std::string LockFileName(const std::string& device) {
    std::string name = device.rfind("/dev/", 0) == 0 ? device.substr(5) : device;
    for (char& c : name)
        if (c == '/') c = '_';
    return "LCK.." + name;
}

// The first line of a lock file holds the pid, in ASCII, perhaps padded.
long LockPid(const std::string& path) {
    std::ifstream file(path);
    long pid = 0;
    if (!(file >> pid)) return 0;
    return pid;
}

bool Alive(long pid) {
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

std::string CommandName(const ProbeRoots& roots, long pid) {
    std::ifstream file(roots.proc + "/" + std::to_string(pid) + "/comm");
    std::string name;
    std::getline(file, name);
    return name;
}

std::optional<PortHolder> LockHolder(const std::string& device, const ProbeRoots& roots) {
    const long self = ::getpid();
    for (const std::string& dir : roots.lockDirs) {
        const long pid = LockPid(dir + "/" + LockFileName(device));
        // A lock left by a process that has ended holds nothing.
        if (pid > 0 && pid != self && Alive(pid)) return PortHolder{pid, CommandName(roots, pid)};
    }
    return std::nullopt;
}

// A process other than this one with a descriptor on the device.
std::optional<PortHolder> Opener(const std::string& device, const ProbeRoots& roots) {
    const long self = ::getpid();
    // Processes come and go while they are looked at: every step takes an
    // error code, and an unreadable one (another user's) is passed over.
    std::error_code error;
    for (fs::directory_iterator process(roots.proc, error), end; !error && process != end;
         process.increment(error)) {
        const std::string name = process->path().filename().string();
        char* digitsEnd = nullptr;
        const long pid = std::strtol(name.c_str(), &digitsEnd, 10);
        if (name.empty() || *digitsEnd != '\0' || pid == self) continue;
        std::error_code unreadable;
        for (fs::directory_iterator fd(process->path() / "fd", unreadable);
             !unreadable && fd != end; fd.increment(unreadable)) {
            std::error_code gone;
            if (fs::read_symlink(fd->path(), gone).string() == device)
                return PortHolder{pid, CommandName(roots, pid)};
        }
    }
    return std::nullopt;
}

// The other end of a pseudo-terminal keeps the slave open to keep the line
// up; that holds nothing. Unix 98 slaves have majors 136 to 143.
bool IsPseudoTerminal(const std::string& device) {
    struct stat info;
    if (::stat(device.c_str(), &info) != 0 || !S_ISCHR(info.st_mode)) return false;
    const unsigned int devMajor = major(info.st_rdev);
    return devMajor >= 136 && devMajor <= 143;
}

std::string GroupName(gid_t gid) {
    if (const group* entry = ::getgrgid(gid)) return entry->gr_name;
    return std::to_string(gid);
}

std::string NoPermission(const std::string& device) {
    std::string head = "no permission to open " + device;
    struct stat info;
    if (::stat(device.c_str(), &info) != 0) return head;
    const std::string group = GroupName(info.st_gid);
    if ((info.st_mode & (S_IRGRP | S_IWGRP)) == (S_IRGRP | S_IWGRP))
        return head + ", which belongs to group " + group +
               ": add yourself to it (sudo usermod -aG " + group +
               " $USER), then log out and in again";
    return head + ", which only its owner may use: ask an administrator to give it to a group" +
           " such as dialout";
}

std::string Busy(const std::string& device, const std::optional<PortHolder>& holder) {
    std::string text = device + " is in use by ";
    if (holder) {
        text += (holder->name.empty() ? std::string("a process") : holder->name) + " (pid " +
                std::to_string(holder->pid) + "): end it to free the port";
    } else {
        text += "another program";
    }
    return text +
           ". ModemManager and brltty are known to grab serial adapters"
           " (sudo systemctl stop ModemManager; sudo apt remove brltty)";
}

}  // namespace

PortRefusal RefusalKind(int error) {
    switch (error) {
        case ENOENT:
        case ENODEV:
        case ENXIO:
        case EIO: return PortRefusal::absent;
        case EACCES:
        case EPERM: return PortRefusal::noPermission;
        case EBUSY: return PortRefusal::busy;
        default: return PortRefusal::other;
    }
}

std::optional<PortHolder> FindHolder(const std::string& device, const ProbeRoots& roots) {
    if (auto holder = LockHolder(device, roots)) return holder;
    if (IsPseudoTerminal(device)) return std::nullopt;
    return Opener(device, roots);
}

std::string ExplainRefusal(PortRefusal kind, const std::string& device,
                           const std::string& systemReason, const ProbeRoots& roots) {
    switch (kind) {
        case PortRefusal::absent: return device + " is not present (unplugged?)";
        case PortRefusal::noPermission: return NoPermission(device);
        case PortRefusal::busy: return Busy(device, FindHolder(device, roots));
        case PortRefusal::settingsRefused:
            return device + " does not take the line settings: " + systemReason;
        case PortRefusal::other: break;
    }
    return device + ": " + systemReason;
}

std::string DeviceProblem(const std::string& path, const ProbeRoots& roots) {
    const std::string device = DeviceBehind(path);
    struct stat info;
    if (::stat(device.c_str(), &info) != 0) return ExplainRefusal(PortRefusal::absent, device, "");
    if (::access(device.c_str(), R_OK | W_OK) != 0 && (errno == EACCES || errno == EPERM))
        return NoPermission(device);
    if (const auto holder = FindHolder(device, roots)) return Busy(device, holder);
    return "";
}

std::string PortProblem(int portNo) {
    return DeviceProblem(PortDevicePath(portNo));
}

}  // namespace vantiro
