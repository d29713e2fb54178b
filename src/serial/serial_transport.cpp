#include "serial/serial_transport.h"

#include <QString>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "platform/app_dir.h"
#include "platform/port_path.h"
#include "serial/port_problem.h"
#include "serial/serial_native.h"

namespace vantiro {
namespace {

// The system's error number behind a refused open(), as far as Qt lets it
// be seen: Qt words a lock held by another opener its own way, and gives the
// system's words for everything else. 0 when it is none of those.
int RefusalErrno(const QSerialPort& port) {
    const QString text = port.errorString();
    if (text == QSerialPort::tr("Permission error while locking the device")) return EBUSY;
    for (const int error : {ENOENT, ENODEV, ENXIO, EIO, EACCES, EPERM, EBUSY})
        if (text == QString::fromLocal8Bit(std::strerror(error))) return error;
    return 0;
}

EComm32Error Refusal(const QSerialPort& port, const std::string& device) {
    // A line rate the driver does not take comes back as an unsupported operation.
    if (port.error() == QSerialPort::UnsupportedOperationError)
        return EComm32Error(ExplainRefusal(PortRefusal::settingsRefused, device,
                                           port.errorString().toLocal8Bit().toStdString()),
                            PortRefusal::settingsRefused);
    const int error = RefusalErrno(port);
    const PortRefusal kind = RefusalKind(error);
    const std::string reason =
        error != 0 ? std::strerror(error) : port.errorString().toLocal8Bit().toStdString();
    return EComm32Error(ExplainRefusal(kind, device, reason), kind);
}

// QSerialPort's own reader would wake the event loop for every chunk that
// arrives, and Qt 6.4 stops it for good after a read that finds nothing when
// a stale errno looks like a resource error. The component reads the handle
// itself, when the program asks.
void SilenceQtReader(QSerialPort& port) {
    for (QSocketNotifier* notifier :
         port.findChildren<QSocketNotifier*>(Qt::FindDirectChildrenOnly)) {
        if (notifier->type() == QSocketNotifier::Read) notifier->setEnabled(false);
    }
}

}  // namespace

SerialTransport::SerialTransport() : SerialTransport(AppDir()) {}

SerialTransport::SerialTransport(std::string portDir)
    : SerialTransport(std::move(portDir), DeviceRoots{}, ThisRunsAssignments()) {}

SerialTransport::SerialTransport(std::string portDir, DeviceRoots roots,
                                 PortAssignments& assignments)
    : portDir_(std::move(portDir)), roots_(std::move(roots)), assignments_(assignments) {
    QObject::connect(&writable_, &QSocketNotifier::activated, &writable_, [this] {
        if (port_.isOpen()) SendQueued();
    });
}

SerialTransport::~SerialTransport() {
    writable_.setEnabled(false);
}

void SerialTransport::SetActive(bool active) {
    if (!active) {
        Close();
    } else if (!port_.isOpen()) {
        Open();
    }
}

bool SerialTransport::Active() const {
    return port_.isOpen();
}

void SerialTransport::Open() {
    const std::vector<SerialPort> present = SerialPortsPresent(roots_);
    target_ = PortFor(portNo_, portDir_, present, assignments_);
    // The adapter this number opened before is away: no other port stands in for it.
    if (target_.device.empty())
        throw EComm32Error(ExplainRefusal(PortRefusal::absent,
                                          target_.description + " (" + target_.path + ")", ""),
                           PortRefusal::absent);
    const std::string& device = target_.device;
    port_.setPortName(QString::fromLocal8Bit(device.c_str()));
    port_.setBaudRate(BaudRateValue(baud_));
    // Data bits and parity follow the opening: a pseudo-terminal keeps 8N
    // whatever it is asked, and asked through QSerialPort that fails the
    // opening on a pty left raw by its last user.
    port_.setDataBits(QSerialPort::Data8);
    port_.setParity(QSerialPort::NoParity);
    port_.setStopBits(QSerialPort::TwoStop);
    port_.setFlowControl(QSerialPort::NoFlowControl);
    // Only open()'s answer counts: QSerialPort also signals errors from inside
    // a successful open() (a cleared error, an exclusive mode not taken).
    if (!port_.open(QIODevice::ReadWrite)) throw Refusal(port_, device);
    SilenceQtReader(port_);
    // Devices without modem lines (pseudo-terminals, some adapters) refuse
    // these; their line works all the same.
    port_.setDataTerminalReady(true);
    port_.setRequestToSend(true);
    if (const int refusal =
            serial_native::ApplyCharacterFormat(port_.handle(), byteSize_, parity_)) {
        port_.close();
        throw EComm32Error(
            ExplainRefusal(PortRefusal::settingsRefused, device, std::strerror(refusal)),
            PortRefusal::settingsRefused);
    }
    writable_.setSocket(port_.handle());
    assignments_.Opened(target_, present);
}

std::string SerialTransport::Description() const {
    return target_.path.empty() ? std::string() : PortSummary(target_);
}

void SerialTransport::Close() {
    if (!port_.isOpen()) return;
    TakeArrivedBytes();
    if (!port_.isOpen()) return;
    writable_.setEnabled(false);
    port_.close();
}

// The device went away under an open port: close what is left of it. The
// queues stay; the link's time-outs notice the silence.
void SerialTransport::DropVanishedDevice() {
    writable_.setEnabled(false);
    port_.close();
}

void SerialTransport::TakeArrivedBytes() {
    const bool present =
        serial_native::TakeWaiting(port_.handle(), [this](const uint8_t* data, size_t length) {
            // What finds the queue full is lost, as if it had arrived then.
            const size_t room = kQueueLimit - received_.size();
            received_.insert(received_.end(), data, data + std::min(length, room));
        });
    if (!present) DropVanishedDevice();
}

void SerialTransport::SendQueued() {
    if (!unsent_.empty()) {
        const long sent = serial_native::PutSome(port_.handle(), unsent_.data(), unsent_.size());
        if (sent < 0) {
            DropVanishedDevice();
            return;
        }
        unsent_.erase(unsent_.begin(), unsent_.begin() + sent);
    }
    writable_.setEnabled(!unsent_.empty());
}

void SerialTransport::SetPortNo(int portNo) {
    Close();
    portNo_ = portNo;
}

int SerialTransport::PortNo() const {
    return portNo_;
}

void SerialTransport::SetBaud(TBaudRate baud) {
    Close();
    baud_ = baud;
}

void SerialTransport::SetParity(TParity parity) {
    Close();
    parity_ = parity;
}

void SerialTransport::SetByteSize(int byteSize) {
    Close();
    byteSize_ = byteSize;
}

// The line always runs with two stop bits and no flow control; setting either
// still closes the port, as every line setting does.
void SerialTransport::SetStopBits(TStopBits) {
    Close();
}

void SerialTransport::SetFlowControl(TFlowControl) {
    Close();
}

// A closed port hears nothing: bytes from before the opening (or sent in
// the old format) are not the instrument's answer to anything.
void SerialTransport::Purge() {
    if (port_.isOpen()) serial_native::DiscardInput(port_.handle());
}

int SerialTransport::Read(uint8_t* buffer, int max) {
    if (max <= 0) return 0;
    if (port_.isOpen()) TakeArrivedBytes();
    const size_t count = std::min(received_.size(), static_cast<size_t>(max));
    std::copy_n(received_.begin(), count, buffer);
    received_.erase(received_.begin(), received_.begin() + static_cast<std::ptrdiff_t>(count));
    return static_cast<int>(count);
}

int SerialTransport::Write(const uint8_t* data, int length) {
    const size_t accepted =
        std::min(static_cast<size_t>(std::max(length, 0)), kQueueLimit - unsent_.size());
    unsent_.insert(unsent_.end(), data, data + accepted);
    if (port_.isOpen()) SendQueued();
    return static_cast<int>(accepted);
}

}  // namespace vantiro
