#pragma once

#include <filesystem>
#include <random>
#include <set>
#include <string>

namespace vantiro {
// A fresh, empty directory under the system's temporary directory, removed
// with everything in it however its permissions were left.
class ScratchDir {
public:
    ScratchDir() {
        std::random_device entropy;
        for (;;) {
            path_ = std::filesystem::temp_directory_path() /
                    ("vantiro-platform-" + std::to_string(entropy()));
            if (std::filesystem::create_directory(path_)) break;
        }
    }
    ~ScratchDir() {
        namespace fs = std::filesystem;
        std::error_code ignored;
        for (const auto& entry : fs::recursive_directory_iterator(path_, ignored))
            if (entry.is_directory(ignored) && !entry.is_symlink(ignored))
                fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ignored);
        fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ignored);
        fs::remove_all(path_, ignored);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::filesystem::path& path() const { return path_; }

    // The names of the entries directly inside.
    std::set<std::string> Names() const {
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(path_))
            names.insert(entry.path().filename().string());
        return names;
    }

private:
    std::filesystem::path path_;
};

}  // namespace vantiro
