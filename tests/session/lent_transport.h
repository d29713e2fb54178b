/*
 * Lend makes a factory that wraps the same transport anew at each call and ignores the string it
 * is given. The receiver can own and destroy its wrapper without ending the object behind it.
 */
#pragma once

#include <memory>
#include <string>

#include "link/transport.h"
#include "session/panel_session.h"

namespace vantiro {
// Hands a session a transport that the test keeps and watches: every call
// goes to it.
class LentTransport : public Transport {
public:
    explicit LentTransport(Transport& to) : to_(to) {}
    void SetActive(bool active) override { to_.SetActive(active); }
    bool Active() const override { return to_.Active(); }
    void SetPortNo(int portNo) override { to_.SetPortNo(portNo); }
    int PortNo() const override { return to_.PortNo(); }
    int Read(uint8_t* buffer, int max) override { return to_.Read(buffer, max); }
    int Write(const uint8_t* data, int length) override { return to_.Write(data, length); }
    void Purge() override { to_.Purge(); }
    LineControl* Line() override { return to_.Line(); }
    std::string Description() const override { return to_.Description(); }

private:
    // Held by reference, not owned: the lent transport must outlive each wrapper and the factory
    // that Lend returns.
    Transport& to_;
};

inline TransportFactory Lend(Transport& transport) {
    return [&transport](const std::string&) { return std::make_unique<LentTransport>(transport); };
}

}  // namespace vantiro
