#pragma once

#include <optional>
#include <string>

namespace sim {

// A symlink that names the slave device by a stable path (build/COM1, say),
// so the PC can be pointed at the simulator without knowing /dev/pts/N.
class SlaveSymlink {
public:
    // Makes path a symlink to target. An earlier symlink at path (one left
    // behind by a simulator that was killed) is replaced; anything else
    // there is left alone and the link is refused, with the reason in *error.
    static std::optional<SlaveSymlink> Create(const std::string& path, const std::string& target,
                                              std::string* error);

    SlaveSymlink(SlaveSymlink&& other) noexcept;
    SlaveSymlink& operator=(SlaveSymlink&&) = delete;

    // Removes the link, unless it no longer points at this target: then a
    // newer simulator has taken the path over and the link is its.
    ~SlaveSymlink();

private:
    SlaveSymlink(std::string path, std::string target);

    std::string path_;
    std::string target_;
};

}  // namespace sim
