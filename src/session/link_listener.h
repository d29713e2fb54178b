#pragma once

#include <string>
#include <string_view>

#include "link/link_observer.h"

namespace vantiro {
// Hears the link for the session: what the port has to say to the user
// goes to standard error, as the program's own lines do; everything goes
// on to the trace while it listens, and costs one test an event while it
// does not.
class LinkListener final : public LinkObserver {
public:
    explicit LinkListener(LinkObserver& trace) : trace_(trace) {}

    void SetTracing(bool tracing) { tracing_ = tracing; }

    void PortReported(const std::string& line) override;

    void BytesSent(std::string_view bytes) override {
        if (tracing_) trace_.BytesSent(bytes);
    }
    void BytesReceived(std::string_view bytes) override {
        if (tracing_) trace_.BytesReceived(bytes);
    }
    void PortOpened(const LineSettings& settings, const std::string& description) override {
        if (tracing_) trace_.PortOpened(settings, description);
    }
    void PortNotOpened(const LineSettings& settings, const std::string& reason) override {
        if (tracing_) trace_.PortNotOpened(settings, reason);
    }
    void PortClosed(uint32_t port) override {
        if (tracing_) trace_.PortClosed(port);
    }
    void PortLost(uint32_t port, const std::string& description) override {
        if (tracing_) trace_.PortLost(port, description);
    }
    void SearchStepTaken(int index, const SearchStep& step) override {
        if (tracing_) trace_.SearchStepTaken(index, step);
    }
    void InstrumentFound(const LineSettings& settings) override {
        if (tracing_) trace_.InstrumentFound(settings);
    }
    void GreetingDue() override {
        if (tracing_) trace_.GreetingDue();
    }
    void LanguageDue(Language language) override {
        if (tracing_) trace_.LanguageDue(language);
    }
    void ReplyTimedOut(int32_t retryCount) override {
        if (tracing_) trace_.ReplyTimedOut(retryCount);
    }
    void RepeatDue() override {
        if (tracing_) trace_.RepeatDue();
    }
    void FellBackToSearch() override {
        if (tracing_) trace_.FellBackToSearch();
    }

private:
    LinkObserver& trace_;
    bool tracing_ = false;
};

}  // namespace vantiro
