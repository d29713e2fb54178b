// The Windows serial port held to what transport.h promises, under wine: its
// COM5 and the far end's COM6 are two pseudo-terminals that socat joins
// (scripts/windows-check.sh maps them). The far end is played through the
// system's own calls on COM6, and the event loop by waits on the port's
// arrival handle.
#include <windows.h>

#include <functional>
#include <string>

#include "port_contract.h"
#include "serial/windows_serial_transport.h"

namespace vantiro {
namespace {

class WindowsSerialRig : public PortRig {
public:
    static constexpr const char* kName = "WindowsSerial";

    WindowsSerialRig() {
        port_.SetPortNo(5);
        far_ = CreateFileW(L"\\\\.\\COM6", GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                           0, nullptr);
        EXPECT_NE(far_, INVALID_HANDLE_VALUE) << "COM6, the far end, is not mapped";
        // Reads return at once with what has come.
        COMMTIMEOUTS timeouts{};
        timeouts.ReadIntervalTimeout = MAXDWORD;
        SetCommTimeouts(far_, &timeouts);
        PurgeComm(far_, PURGE_RXCLEAR | PURGE_TXCLEAR);
    }
    ~WindowsSerialRig() override {
        if (far_ != INVALID_HANDLE_VALUE) CloseHandle(far_);
    }

    Transport& Port() override { return port_; }

    std::string LineSends(size_t count) override {
        const std::string bytes = CountingBytes(count);
        Send(bytes);
        return bytes;
    }
    void LineSendsWhileClosed(size_t count) override { Send(CountingBytes(count)); }
    std::string Heard(size_t count) override {
        std::string heard;
        for (int turn = 0; turn < (count == 0 ? 10 : 200) && heard.size() < count + (count == 0);
             ++turn) {
            char chunk[512];
            DWORD got = 0;
            if (ReadFile(far_, chunk, sizeof chunk, &got, nullptr) && got > 0)
                heard.append(chunk, got);
            else
                Sleep(10);
        }
        return heard;
    }
    // Wine's ports cannot be pulled out.
    bool CanLoseDevice() const override { return false; }
    void LoseDevice() override {}
    bool Await(const std::function<bool()>& done) override {
        for (DWORD start = GetTickCount(); !done();) {
            if (GetTickCount() - start > 5000) return false;
            Turn();
        }
        return true;
    }
    // socat carries the bytes between the two terminals in its own time.
    void Settle() override {
        for (DWORD start = GetTickCount(); GetTickCount() - start < 200;) Turn();
    }

private:
    // One turn of an event loop that watches the port's arrival handle, as
    // the program's QWinEventNotifier does.
    void Turn() {
        HANDLE arrival = port_.ArrivalEvent();
        if (arrival && WaitForSingleObject(arrival, 10) == WAIT_OBJECT_0) port_.ArrivalSignalled();
        Sleep(arrival ? 1 : 10);
    }

    void Send(const std::string& bytes) {
        DWORD put = 0;
        WriteFile(far_, bytes.data(), static_cast<DWORD>(bytes.size()), &put, nullptr);
        EXPECT_EQ(put, bytes.size());
        Settle();
    }

    WindowsSerialTransport port_;
    HANDLE far_ = INVALID_HANDLE_VALUE;
};

// A port numbered above 9 opens only by its \\.\COMn name; the check maps
// COM10 to COM5's terminal.
TEST(WindowsSerialPortNumber, AboveNineOpensAndCarriesBytes) {
    WindowsSerialTransport port;
    port.SetPortNo(10);
    ASSERT_NO_THROW(port.SetActive(true)) << "COM10 is not mapped";
    EXPECT_TRUE(port.Active());
    const std::string sent = "COM10";
    EXPECT_EQ(port.Write(reinterpret_cast<const uint8_t*>(sent.data()), 5), 5);
    HANDLE farEnd =
        CreateFileW(L"\\\\.\\COM6", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(farEnd, INVALID_HANDLE_VALUE);
    COMMTIMEOUTS timeouts{};
    timeouts.ReadTotalTimeoutConstant = 5000;
    SetCommTimeouts(farEnd, &timeouts);
    char heard[5] = {};
    DWORD got = 0;
    ReadFile(farEnd, heard, sizeof heard, &got, nullptr);
    CloseHandle(farEnd);
    EXPECT_EQ(std::string(heard, got), sent);
}

using Ports = ::testing::Types<WindowsSerialRig>;
INSTANTIATE_TYPED_TEST_SUITE_P(Windows, PortContract, Ports, RigName);

}  // namespace
}  // namespace vantiro
