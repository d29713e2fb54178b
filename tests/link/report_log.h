#pragma once

#include <string>
#include <utility>

#include "link/link_observer.h"

namespace vantiro {
// What the link reports to the user, each line as the program writes it to
// standard error.
class ReportLog : public LinkObserver {
public:
    void PortReported(const std::string& line) override { text_ += "vantiro: " + line + "\n"; }
    // The lines since the last Take.
    std::string Take() { return std::exchange(text_, {}); }

private:
    std::string text_;
};

}  // namespace vantiro
