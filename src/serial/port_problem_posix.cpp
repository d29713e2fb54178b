/*
 * Turns a refused opening or a lock in the way into one line of advice. The system's error number
 * becomes a PortRefusal, and the wording for it draws on the device's mode and group, or on the
 * processes listed under roots.proc. These looks come after the refusal, so things may have
 * changed by then; whatever cannot be found out makes the text vaguer instead of failing.
 */
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "serial/port_problem.h"
#include "serial/serial_native.h"

namespace vantiro {
namespace {

namespace fs = std::filesystem;

// A process that has ended, or a file that cannot be read, leaves the name empty; callers then say
// "a process".
std::string CommandName(const ProbeRoots& roots, long pid) {
    std::ifstream file(roots.proc + "/" + std::to_string(pid) + "/comm");
    std::string name;
    std::getline(file, name);
    return name;
}

// A process other than this one with a descriptor on the device.
std::optional<PortHolder> Opener(const std::string& device, const ProbeRoots& roots) {
    const long self = ::getpid();
    // Processes come and go while they are looked at: every step takes an
    // error code, and an unreadable one (another user's) is passed over.
    std::error_code error;
    // The default-constructed end equals any exhausted iterator, so the loop over descriptors
    // below uses it too.
    for (fs::directory_iterator process(roots.proc, error), end; !error && process != end;
         process.increment(error)) {
        const std::string name = process->path().filename().string();
        char* digitsEnd = nullptr;
        const long pid = std::strtol(name.c_str(), &digitsEnd, 10);
        // Only names that are all digits are processes: "1234" leaves digitsEnd on the terminator,
        // "self" leaves it on the "s" and is skipped.
        if (name.empty() || *digitsEnd != '\0' || pid == self) continue;
        std::error_code unreadable;
        for (fs::directory_iterator fd(process->path() / "fd", unreadable);
             !unreadable && fd != end; fd.increment(unreadable)) {
            std::error_code gone;
            // The link's text is compared as it stands, so device has to be spelled as the system
            // reports the open file. A descriptor closed meanwhile reads as an empty path and does
            // not match.
            if (fs::read_symlink(fd->path(), gone).string() == device)
                return PortHolder{pid, CommandName(roots, pid)};
        }
    }
    return std::nullopt;
}

// A group without an entry in the database is given by its number.
std::string GroupName(gid_t gid) {
    if (const group* entry = ::getgrgid(gid)) return entry->gr_name;
    return std::to_string(gid);
}

std::string NoPermission(const std::string& device) {
    std::string head = "no permission to open " + device;
    struct stat info;
    if (::stat(device.c_str(), &info) != 0) return head;
    const std::string group = GroupName(info.st_gid);
    // Group membership helps only if the group may both read and write: mode 0660 has both bits,
    // while 0640 has just the read bit and gets the other advice.
    if ((info.st_mode & (S_IRGRP | S_IWGRP)) == (S_IRGRP | S_IWGRP))
        return head + ", which belongs to group " + group +
               ": add yourself to it (sudo usermod -aG " + group +
               " $USER), then log out and in again";
    return head + ", which only its owner may use: ask an administrator to give it to a group" +
           " such as dialout";
}

std::string Busy(const std::string& device, const std::optional<PortHolder>& holder) {
    std::string text = device + " is in use by ";
    // No holder means that none could be seen, not that there is none.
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

std::string Named(const ProbeRoots& roots, long pid) {
    const std::string name = CommandName(roots, pid);
    return (name.empty() ? std::string("a process") : name) + " (pid " + std::to_string(pid) + ")";
}

}  // namespace

// settingsRefused does not come from here, as no error number maps to it; a caller that knows the
// settings were refused passes that kind itself.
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
    if (serial_native::IsPseudoTerminal(device)) return std::nullopt;
    return Opener(device, roots);
}

std::string ExplainRefusal(PortRefusal kind, const std::string& device,
                           const std::string& systemReason, const ProbeRoots& roots) {
    switch (kind) {
        case PortRefusal::absent: return device + " is not present (unplugged?)";
        case PortRefusal::noPermission: return NoPermission(device);
        // The search through the processes' descriptors is made for this kind alone.
        case PortRefusal::busy: return Busy(device, FindHolder(device, roots));
        case PortRefusal::settingsRefused:
            return device + " does not take the line settings: " + systemReason;
        // Kinds without wording of their own end in the system's words.
        default: break;
    }
    return device + ": " + systemReason;
}

std::string ExplainLock(const std::string& device, const LockObstacle& obstacle,
                        const ProbeRoots& roots) {
    const std::string& file = obstacle.file;
    switch (obstacle.kind) {
        // For another user's process the advice is to ask, since this user normally may not end
        // it.
        case LockObstacle::Kind::held:
            return device + " is in use by " + Named(roots, obstacle.pid) +
                   (obstacle.othersProcess ? " of another user" : "") + ", which holds its lock " +
                   file +
                   (obstacle.othersProcess ? ": ask them or an administrator to end it"
                                           : ": end it to free the port");
        case LockObstacle::Kind::leftOver:
            return device + " is locked by " + file + ", left by process " +
                   std::to_string(obstacle.pid) +
                   ", which has ended: remove the file to free the port (sudo rm " + file + ")";
        case LockObstacle::Kind::unreadable: break;
    }
    // No pid is given here, as the lock file yielded none; mayRemove decides whether the command
    // needs sudo.
    return device + " is locked by " + file +
           ", which names no process: if no program is using the port, remove the file (" +
           (obstacle.mayRemove ? "rm " : "sudo rm ") + file + ")";
}

}  // namespace vantiro
