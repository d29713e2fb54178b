#pragma once

#include <optional>
#include <string>
#include <vector>

namespace vantiro {
// A serial device's UUCP lock: a file "LCK..ttyUSB0" in a lock folder that
// names the process using the device, by its pid in ASCII ("%10d\n", as
// lockdev and minicom write it, or unpadded with more lines, as Qt does) or,
// from older programs, in 4 binary bytes. Terminal programs that honour it
// keep off a device in use, whichever user runs them.

// The lock file's name for a device: the path below /dev (the whole path
// elsewhere) with its slashes made underscores, "LCK..pts_5".
std::string LockFileName(const std::string& device);

// The pid a lock file's contents name; 0 when they name none (empty, half
// written, not a number, zero or negative, too large for a pid), which must
// never be taken for a process.
long LockFilePid(const std::string& contents);

// What keeps this process from taking a device's lock.
struct LockObstacle {
    enum class Kind {
        held,        // by a live process
        leftOver,    // by a process that has ended, and this user may not remove the file
        unreadable,  // the file names no process: half written, damaged, or not a lock at all
    };
    Kind kind;
    std::string file;
    long pid = 0;                // held and leftOver: the process named
    bool othersProcess = false;  // held: this user may not signal it
    bool mayRemove = false;      // unreadable: this user may remove the file
};

// This process's lock on one device; released when it goes.
class UucpLock {
public:
    UucpLock() = default;
    ~UucpLock();
    UucpLock(UucpLock&& other) noexcept;
    UucpLock& operator=(UucpLock&& other) noexcept;
    UucpLock(const UucpLock&) = delete;
    UucpLock& operator=(const UucpLock&) = delete;

    // Takes the device's lock, after looking in every one of lockDirs: a
    // live process's lock is never touched, one left by an ended process is
    // removed where this user may. The lock is written into the first folder
    // that takes it, in the ASCII form. Nothing is taken for a device that
    // is not there (its opening will say so), nor where no folder may be
    // written (the exclusive opening still keeps others off).
    std::optional<LockObstacle> Take(const std::string& device,
                                     const std::vector<std::string>& lockDirs);
    // Removes the lock file if it is still the one this process wrote.
    void Release();

    const std::string& File() const { return file_; }  // "" when nothing is held

private:
    std::string file_;
    int fd_ = -1;  // keeps the file's inode from being reused while it is ours
};

}  // namespace vantiro
