#pragma once

#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>

#include "platform/serial_ports.h"

namespace vantiro {
inline void PrintTo(const SerialPort& p, std::ostream* os) {
    *os << "{" << p.path << ", " << p.device << ", \"" << p.description << "\"}";
}

// A machine's sysfs, /dev and /proc as far as serial ports go, built in a
// folder of the test's own: sys/, dev/ and proc/ under root, laid out as the
// kernel and udev lay them out, links and all.
class FakeMachine {
public:
    explicit FakeMachine(const std::filesystem::path& root) : root_(root) {
        std::filesystem::create_directories(Sys() / "class" / "tty");
        std::filesystem::create_directories(Dev());
    }

    DeviceRoots Roots() const { return {Sys().string(), Dev().string(), Proc().string()}; }
    std::filesystem::path Sys() const { return root_ / "sys"; }
    std::filesystem::path Dev() const { return root_ / "dev"; }
    std::filesystem::path Proc() const { return root_ / "proc"; }

    // The kernel's console on a tty ("ttyS0"), as /proc/consoles lists it.
    void Console(const std::string& name) {
        std::filesystem::create_directories(Proc());
        std::ofstream(Proc() / "consoles", std::ios::app)
            << name << std::string(name.size() < 21 ? 21 - name.size() : 1, ' ')
            << "-W- (EC  p a)    4:64\n";
    }

    // A 16550-style port: type 0 is a phantom the driver found no UART at;
    // a negative type leaves the attribute out.
    void Uart(int number, int type, bool withDriver = true) {
        const std::string name = "ttyS" + std::to_string(number);
        const auto device =
            Sys() / "devices/platform/serial8250" / ("serial8250:0." + std::to_string(number));
        std::filesystem::create_directories(device);
        if (withDriver) {
            std::filesystem::create_directories(Sys() / "bus/platform/drivers/serial8250");
            Link(device / "driver", Sys() / "bus/platform/drivers/serial8250");
        }
        const auto classDir = Sys() / "class/tty" / name;
        std::filesystem::create_directories(classDir);
        Link(classDir / "device", device);
        if (type >= 0) Write(classDir / "type", std::to_string(type));
        Write(classDir / "port", number < 4 ? "0x3F8" : "0x0");
        Node(name);
    }

    // A tty of another kind (a console, a pseudo-terminal master...).
    void OtherTty(const std::string& name) {
        std::filesystem::create_directories(Sys() / "class/tty" / name);
        Node(name);
    }

    // A USB device with its product string ("" for none) on a hub that
    // has one of its own, so that a borrowed name would show.
    std::filesystem::path UsbDevice(const std::string& busPath, const std::string& product) {
        const auto hub = Sys() / "devices/pci0000:00/0000:00:14.0/usb1";
        std::filesystem::create_directories(hub);
        Write(hub / "idVendor", "1d6b");
        Write(hub / "product", "xHCI Host Controller");
        auto device = hub / busPath;
        std::filesystem::create_directories(device);
        Write(device / "idVendor", "0403");
        if (!product.empty()) Write(device / "product", product);
        return device;
    }

    // An interface of a USB device, with its name ("" for none).
    static std::filesystem::path Interface(const std::filesystem::path& usbDevice,
                                           const std::string& interfaceName,
                                           const std::string& interfaceText) {
        auto dir = usbDevice / interfaceName;
        std::filesystem::create_directories(dir);
        if (!interfaceText.empty()) Write(dir / "interface", interfaceText);
        return dir;
    }

    // A usb-serial port (ttyUSBn) under an interface: its own device sits
    // between the tty and the interface.
    void UsbSerial(const std::string& node, const std::filesystem::path& interface,
                   const std::string& byIdName) {
        const auto port = interface / node;
        std::filesystem::create_directories(port);
        TtyOf(node, port, byIdName);
    }

    // A CDC ACM modem (ttyACMn): the tty hangs off the interface itself.
    void Acm(const std::string& node, const std::filesystem::path& interface,
             const std::string& byIdName) {
        TtyOf(node, interface, byIdName);
    }

    // An adapter pulled out: udev takes its by-id link, the kernel its tty
    // and node.
    void Unplug(const std::string& node, const std::string& byIdName) {
        std::filesystem::remove_all(Sys() / "class/tty" / node);
        std::filesystem::remove(Dev() / node);
        std::filesystem::remove(Dev() / "serial/by-id" / byIdName);
    }

    // A by-id link whose device has gone.
    void StaleById(const std::string& byIdName, const std::string& node) {
        std::filesystem::create_directories(Dev() / "serial/by-id");
        std::filesystem::create_symlink("../../" + node, Dev() / "serial/by-id" / byIdName);
    }

    static void Write(const std::filesystem::path& file, const std::string& line) {
        std::ofstream(file) << line << '\n';
    }

private:
    void TtyOf(const std::string& node, const std::filesystem::path& device,
               const std::string& byIdName) {
        const auto classDir = Sys() / "class/tty" / node;
        std::filesystem::create_directories(classDir);
        Link(classDir / "device", device);
        Node(node);
        if (byIdName.empty()) return;
        std::filesystem::create_directories(Dev() / "serial/by-id");
        // udev's links are relative, as here.
        std::filesystem::create_symlink("../../" + node, Dev() / "serial/by-id" / byIdName);
    }

    // A stand-in for a device node: only its name and place matter.
    void Node(const std::string& name) { Write(Dev() / name, ""); }

    static void Link(const std::filesystem::path& link, const std::filesystem::path& target) {
        std::filesystem::create_directory_symlink(
            std::filesystem::relative(target, link.parent_path()), link);
    }

    std::filesystem::path root_;
};

}  // namespace vantiro
