#pragma once

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>

// The number of the save the save loop has under way, in a small file that
// the loop and the crash test both map: 0 until the loop's first save
// begins, then 1, 2, ... A number the loop stores is in the file the moment
// it is stored and stays there when the loop is killed, so after a kill the
// test knows which save the kill cut short.
class SaveNumber {
public:
    explicit SaveNumber(const char* path) {
        const int fd = ::open(path, O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0) return;
        if (::ftruncate(fd, sizeof(uint32_t)) == 0) {
            void* map =
                ::mmap(nullptr, sizeof(uint32_t), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
            if (map != MAP_FAILED) number_ = static_cast<uint32_t*>(map);
        }
        ::close(fd);
    }
    ~SaveNumber() {
        if (number_) ::munmap(number_, sizeof(uint32_t));
    }
    SaveNumber(const SaveNumber&) = delete;
    SaveNumber& operator=(const SaveNumber&) = delete;

    bool ok() const { return number_ != nullptr; }
    uint32_t Get() const { return std::atomic_ref<uint32_t>(*number_).load(); }
    void Set(uint32_t number) { std::atomic_ref<uint32_t>(*number_).store(number); }

private:
    uint32_t* number_ = nullptr;
};
