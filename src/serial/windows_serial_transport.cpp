#include "serial/windows_serial_transport.h"

#include <windows.h>

#include <algorithm>
#include <utility>

#include "platform/app_dir.h"
#include "platform/port_path.h"

namespace vantiro {

struct WindowsSerialTransport::Device {
    HANDLE handle = INVALID_HANDLE_VALUE;
    HANDLE writeDone = nullptr;  // manual reset, signalled by the driver
    OVERLAPPED write{};
    bool writing = false;
    // The read that waits for the line's first byte, and its handle (manual
    // reset), which stays signalled from its end until the next one starts.
    HANDLE arrivalDone = nullptr;
    OVERLAPPED arrival{};
    uint8_t arrivedByte = 0;
    bool awaiting = false;

    ~Device() {
        if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
        if (writeDone) CloseHandle(writeDone);
        if (arrivalDone) CloseHandle(arrivalDone);
    }
};

namespace {

// The system's own words for an error code, without the line break it ends with.
std::string SystemWords(DWORD error) {
    char* text = nullptr;
    const DWORD length = FormatMessageA(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, error, 0, reinterpret_cast<char*>(&text), 0, nullptr);
    std::string words = length ? std::string(text, length) : "error " + std::to_string(error);
    if (text) LocalFree(text);
    while (!words.empty() && (words.back() == '\n' || words.back() == '\r' || words.back() == ' '))
        words.pop_back();
    return words;
}

// An opening's refusal kind. A COM port another program has open answers
// "access denied": ports are opened for one program alone, so that is a busy
// port, not a forbidden one.
PortRefusal RefusalKind(DWORD error) {
    switch (error) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_DEV_NOT_EXIST:
        case ERROR_DEVICE_NOT_CONNECTED:
        case ERROR_BAD_UNIT:
        case ERROR_NOT_READY:
        case ERROR_GEN_FAILURE: return PortRefusal::absent;
        case ERROR_ACCESS_DENIED:
        case ERROR_SHARING_VIOLATION:
        case ERROR_BUSY: return PortRefusal::busy;
        case ERROR_PRIVILEGE_NOT_HELD:
        case ERROR_INVALID_OWNER: return PortRefusal::noPermission;
        default: return PortRefusal::other;
    }
}

// The port as the user knows it: "COM3" for \\.\COM3.
std::string UserName(const std::string& device) {
    const size_t name = device.rfind('\\');
    return name == std::string::npos ? device : device.substr(name + 1);
}

EComm32Error Refusal(PortRefusal kind, const std::string& device, DWORD error) {
    const std::string port = UserName(device);
    switch (kind) {
        case PortRefusal::absent:
            return EComm32Error(port + " is not present (unplugged?): plug the adapter in, or " +
                                    "choose its port (Device Manager, Ports) in the setup dialog",
                                kind, port);
        case PortRefusal::busy:
            return EComm32Error(
                port + " is in use by another program: close that program to " + "free the port",
                kind, port);
        case PortRefusal::noPermission:
            return EComm32Error(port + " may not be opened by this user: " + SystemWords(error),
                                kind, port);
        case PortRefusal::settingsRefused:
            return EComm32Error(port + " does not take the line settings: " + SystemWords(error),
                                kind, port);
        default: break;
    }
    return EComm32Error(port + ": " + SystemWords(error), kind, port);
}

BYTE ParityCode(TParity parity) {
    switch (parity) {
        case ptOddParity: return ODDPARITY;
        case ptEvenParity: return EVENPARITY;
        case ptMarkParity: return MARKPARITY;
        case ptSpaceParity: return SPACEPARITY;
        default: return NOPARITY;
    }
}

// Raw bytes at the rate and format, two stop bits, no flow control of either
// kind, DTR and RTS on; errors neither stop the driver nor replace bytes.
DWORD ApplyLine(HANDLE device, int rate, int byteSize, TParity parity) {
    DCB line{};
    line.DCBlength = sizeof line;
    // The driver's own state where it tells it, for the members set nowhere
    // below. A line it cannot describe (wine's COMn on a Linux tty whose rate
    // has no constant of its own) is set up from nothing: every member that
    // counts is set here, and flow-control characters that differ, as
    // drivers demand.
    if (!GetCommState(device, &line)) {
        line = DCB{};
        line.DCBlength = sizeof line;
        line.XonLim = 2048;
        line.XoffLim = 512;
        line.XonChar = 0x11;
        line.XoffChar = 0x13;
    }
    line.BaudRate = static_cast<DWORD>(rate);
    line.ByteSize = static_cast<BYTE>(byteSize);
    line.Parity = ParityCode(parity);
    line.StopBits = TWOSTOPBITS;
    line.fBinary = TRUE;
    line.fParity = parity != ptNoParity;
    line.fOutxCtsFlow = FALSE;
    line.fOutxDsrFlow = FALSE;
    line.fDtrControl = DTR_CONTROL_ENABLE;
    line.fDsrSensitivity = FALSE;
    line.fOutX = FALSE;
    line.fInX = FALSE;
    line.fErrorChar = FALSE;
    line.fNull = FALSE;
    line.fRtsControl = RTS_CONTROL_ENABLE;
    line.fAbortOnError = FALSE;
    if (!SetCommState(device, &line)) return GetLastError();
    // Reads return at once with what has come, and one that finds nothing
    // waits for the first byte (for 49 days at most): the arrival's read.
    // Writes have no time limit (they are overlapped, and nobody waits for
    // them).
    COMMTIMEOUTS timeouts{};
    timeouts.ReadIntervalTimeout = MAXDWORD;
    timeouts.ReadTotalTimeoutMultiplier = MAXDWORD;
    timeouts.ReadTotalTimeoutConstant = MAXDWORD - 1;
    if (!SetCommTimeouts(device, &timeouts)) return GetLastError();
    return ERROR_SUCCESS;
}

}  // namespace

WindowsSerialTransport::WindowsSerialTransport(std::string portDir)
    : portDir_(portDir.empty() ? AppDir() : std::move(portDir)) {}

WindowsSerialTransport::~WindowsSerialTransport() {
    Close();
}

void WindowsSerialTransport::SetActive(bool active) {
    if (!active) {
        Close();
    } else if (!Active()) {
        Open();
    }
}

bool WindowsSerialTransport::Active() const {
    return device_ != nullptr;
}

void WindowsSerialTransport::Open() {
    const std::string device = PortFor(portNo_, portDir_, {}).device;
    const std::wstring wide(device.begin(), device.end());  // \\.\COMn is ASCII
    auto opened = std::make_unique<Device>();
    opened->handle = CreateFileW(wide.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                 OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr);
    if (opened->handle == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        throw Refusal(RefusalKind(error), device, error);
    }
    opened->writeDone = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    opened->arrivalDone = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (!opened->writeDone || !opened->arrivalDone) {
        const DWORD error = GetLastError();
        throw Refusal(PortRefusal::other, device, error);
    }
    const PortLineFormat& format = line_.Format();
    if (const DWORD refusal =
            ApplyLine(opened->handle, BaudRateValue(format.baud), format.byteSize, format.parity))
        throw Refusal(PortRefusal::settingsRefused, device, refusal);
    device_ = std::move(opened);
    if (queues_.SendsAtOpening()) SendQueued();
    if (Active()) AwaitArrival();
    ArrivalEventChanged();
}

void WindowsSerialTransport::Close() {
    if (!Active()) return;
    TakeArrivedBytes(true);
    if (!Active()) return;
    if (device_->writing) {
        CancelIo(device_->handle);
        FinishWrite(true);
    }
    DropDevice();
}

// Closes the device. The queues stay: after the device went away under an
// open port, the link's time-outs notice the silence. A write or the
// arrival's read still in flight is cancelled and waited for, since the
// driver writes its outcome into the device's state.
void WindowsSerialTransport::DropDevice() {
    if (!device_) return;
    // The watcher lets go of the arrival's handle before it is closed.
    const std::unique_ptr<Device> device = std::move(device_);
    ArrivalEventChanged();
    if (device->writing) {
        CancelIo(device->handle);
        DWORD written = 0;
        GetOverlappedResult(device->handle, &device->write, &written, TRUE);
        queues_.Sent(std::min<size_t>(written, inFlight_));
    }
    if (device->awaiting) {
        CancelIoEx(device->handle, &device->arrival);
        DWORD got = 0;
        GetOverlappedResult(device->handle, &device->arrival, &got, TRUE);
    }
    inFlight_ = 0;
}

bool WindowsSerialTransport::FinishWrite(bool wait) {
    Device& device = *device_;
    DWORD written = 0;
    if (!GetOverlappedResult(device.handle, &device.write, &written, wait ? TRUE : FALSE)) {
        const DWORD error = GetLastError();
        if (error == ERROR_IO_INCOMPLETE) return true;  // still going
        // Cancelled at a close: what it had not sent goes first next time.
        if (error != ERROR_OPERATION_ABORTED) return false;
    }
    device.writing = false;
    queues_.Sent(std::min<size_t>(written, inFlight_));
    inFlight_ = 0;
    return true;
}

void WindowsSerialTransport::SendQueued() {
    Device& device = *device_;
    if (device.writing && !FinishWrite(false)) {
        DropDevice();
        return;
    }
    if (device.writing || queues_.UnsentSize() == 0) return;
    inFlight_ = queues_.UnsentSize();
    device.write = OVERLAPPED{};
    device.write.hEvent = device.writeDone;
    ResetEvent(device.writeDone);
    DWORD written = 0;
    if (WriteFile(device.handle, queues_.Unsent(), static_cast<DWORD>(inFlight_), &written,
                  &device.write)) {
        // Done at once: the driver took what it says.
        queues_.Sent(std::min<size_t>(written, inFlight_));
        inFlight_ = 0;
        return;
    }
    if (GetLastError() != ERROR_IO_PENDING) {
        inFlight_ = 0;
        DropDevice();
        return;
    }
    device.writing = true;
}

void WindowsSerialTransport::AwaitArrival() {
    if (!watched_ || !Active() || device_->awaiting) return;
    Device& device = *device_;
    device.arrival = OVERLAPPED{};
    device.arrival.hEvent = device.arrivalDone;
    DWORD got = 0;
    // Done at once or waiting, its end signals arrivalDone. A driver whose
    // adapter has gone fails it: the handle is signalled by hand, so that
    // the Read the notice brings finds the device gone.
    if (!ReadFile(device.handle, &device.arrivedByte, 1, &got, &device.arrival) &&
        GetLastError() != ERROR_IO_PENDING) {
        SetEvent(device.arrivalDone);
        return;
    }
    device.awaiting = true;
}

bool WindowsSerialTransport::CollectArrival(bool cancel) {
    Device& device = *device_;
    if (!device.awaiting) return true;
    if (cancel) CancelIoEx(device.handle, &device.arrival);
    DWORD got = 0;
    if (!GetOverlappedResult(device.handle, &device.arrival, &got, cancel ? TRUE : FALSE)) {
        const DWORD error = GetLastError();
        if (error == ERROR_IO_INCOMPLETE) return true;  // nothing yet
        device.awaiting = false;
        return error == ERROR_OPERATION_ABORTED;
    }
    device.awaiting = false;
    if (got > 0) queues_.Arrived(&device.arrivedByte, 1);
    return true;
}

void WindowsSerialTransport::TakeArrivedBytes(bool closing) {
    Device& device = *device_;
    // The driver's count of received bytes; a driver whose adapter has gone
    // fails the call. The waiting read's byte, when it has one, came before
    // all of them. While it still waits with bytes counted, they may have
    // come past it on their way in: it is stopped, and its byte, if it took
    // one after all, goes first.
    DWORD errors = 0;
    COMSTAT status{};
    bool present = CollectArrival(false) && ClearCommError(device.handle, &errors, &status);
    if (present && device.awaiting && (closing || status.cbInQue > 0))
        present = CollectArrival(true) && ClearCommError(device.handle, &errors, &status);
    if (!present) {
        DropDevice();
        return;
    }
    DWORD waiting = status.cbInQue;
    uint8_t chunk[512];
    while (waiting > 0) {
        OVERLAPPED read{};
        read.hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        DWORD got = 0;
        const DWORD asked = std::min<DWORD>(waiting, sizeof chunk);
        BOOL done = ReadFile(device.handle, chunk, asked, &got, &read);
        // Asking no more than the driver holds, a read ends at once, even
        // one that pends.
        if (!done && GetLastError() == ERROR_IO_PENDING)
            done = GetOverlappedResult(device.handle, &read, &got, TRUE);
        CloseHandle(read.hEvent);
        if (!done) {
            DropDevice();
            return;
        }
        if (got == 0) break;
        queues_.Arrived(chunk, got);
        waiting -= std::min(waiting, got);
    }
}

void WindowsSerialTransport::SetPortNo(int portNo) {
    Close();
    portNo_ = portNo;
}

int WindowsSerialTransport::PortNo() const {
    return portNo_;
}

void WindowsSerialTransport::WatchArrivals(bool watch) {
    watched_ = watch;
    // A read left waiting while unwatched costs nothing; its byte is taken
    // at the next Read.
    if (watch) AwaitArrival();
    ArrivalEventChanged();
}

void* WindowsSerialTransport::ArrivalEvent() const {
    return watched_ && device_ ? device_->arrivalDone : nullptr;
}

void WindowsSerialTransport::ArrivalSignalled() {
    // The handler may replace itself.
    if (const std::function<void()> arrived = arrived_) arrived();
}

// A closed port hears nothing: bytes from before the opening (or sent in
// the old format) are not the instrument's answer to anything, nor is a
// byte the arrival's read took before now.
void WindowsSerialTransport::Purge() {
    if (!Active()) return;
    Device& device = *device_;
    PurgeComm(device.handle, PURGE_RXCLEAR);
    DWORD got = 0;
    if (device.awaiting && GetOverlappedResult(device.handle, &device.arrival, &got, FALSE)) {
        device.awaiting = false;
        AwaitArrival();
    }
}

int WindowsSerialTransport::Read(uint8_t* buffer, int max) {
    if (max <= 0) return 0;
    if (Active()) TakeArrivedBytes(false);
    // A read is also when a finished write makes room for the next.
    if (Active()) SendQueued();
    if (Active()) AwaitArrival();
    return queues_.Read(buffer, max);
}

int WindowsSerialTransport::Write(const uint8_t* data, int length) {
    const int accepted = queues_.Write(data, length);
    if (Active()) SendQueued();
    return accepted;
}

}  // namespace vantiro
