#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "pty_peer.h"
#include "serial/serial_transport.h"

namespace vantiro {
// The component on port COM3, which is a pseudo-terminal whose other end the
// test plays.
class PtyPortTest : public ::testing::Test {
protected:
    PtyPeer peer;
    SerialTransport device{peer.PortDirPath()};

    void SetUp() override { device.SetPortNo(3); }

    std::string ReadAll(int max = 256) {
        uint8_t buffer[1024];
        const int count = device.Read(buffer, max);
        return std::string(reinterpret_cast<const char*>(buffer), static_cast<size_t>(count));
    }

    int Write(const std::string& bytes) {
        return device.Write(reinterpret_cast<const uint8_t*>(bytes.data()),
                            static_cast<int>(bytes.size()));
    }
};

// Bytes that tell their own position: a lost or reordered byte shows.
inline std::string Numbered(size_t count, size_t first = 0) {
    std::string bytes;
    for (size_t i = first; i < first + count; ++i) bytes += static_cast<char>(i % 251);
    return bytes;
}

}  // namespace vantiro
