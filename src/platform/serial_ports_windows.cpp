/*
 * Lists the serial ports Windows knows of by asking SetupAPI, without opening a port. Each present
 * device of the ports class yields a port name from its registry key and a label for people, both
 * turned into UTF-8. ComPortsOf then makes the final list from these pairs. Console queries have
 * fixed answers here.
 */
#include <windows.h>
// After windows.h.
#include <devguid.h>
#include <setupapi.h>

#include <string>

#include "platform/serial_ports.h"

namespace vantiro {
namespace {

std::string Narrow(const std::wstring& wide) {
    if (wide.empty()) return {};
    // The first call only measures. The length is passed explicitly, so no terminator is counted
    // and the string gets exactly the bytes needed.
    const int size = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                                         nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), text.data(), size,
                        nullptr, nullptr);
    return text;
}

// A string value of the device's own registry key ("PortName"), empty if none.
std::wstring DeviceValue(HDEVINFO devices, SP_DEVINFO_DATA& device, const wchar_t* name) {
    const HKEY key =
        SetupDiOpenDevRegKey(devices, &device, DICS_FLAG_GLOBAL, 0, DIREG_DEV, KEY_READ);
    // SetupDiOpenDevRegKey reports failure with INVALID_HANDLE_VALUE, not with a null key.
    if (key == INVALID_HANDLE_VALUE) return {};
    wchar_t value[256] = {};
    // A registry string may lack its terminator. Offering 510 of the 512 bytes keeps the last
    // character zero; a value longer than that fails the query and comes back empty.
    DWORD size = sizeof value - sizeof(wchar_t);
    DWORD type = 0;
    const LONG result =
        RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(value), &size);
    RegCloseKey(key);
    return result == ERROR_SUCCESS && type == REG_SZ ? std::wstring(value) : std::wstring();
}

// What Device Manager shows for the device: "USB Serial Port (COM3)".
std::wstring FriendlyName(HDEVINFO devices, SP_DEVINFO_DATA& device) {
    wchar_t name[256] = {};
    // The device description stands in when there is no friendly name; if both queries fail the
    // result is empty.
    if (SetupDiGetDeviceRegistryPropertyW(devices, &device, SPDRP_FRIENDLYNAME, nullptr,
                                          reinterpret_cast<BYTE*>(name),
                                          sizeof name - sizeof(wchar_t), nullptr) ||
        SetupDiGetDeviceRegistryPropertyW(devices, &device, SPDRP_DEVICEDESC, nullptr,
                                          reinterpret_cast<BYTE*>(name),
                                          sizeof name - sizeof(wchar_t), nullptr))
        return name;
    return {};
}

}  // namespace

// The devices present in Device Manager's "Ports (COM & LPT)"; the system
// keeps their numbers itself, so nothing is counted.
std::vector<SerialPort> SerialPortsPresent(const DeviceRoots&) {
    const HDEVINFO devices =
        SetupDiGetClassDevsW(&GUID_DEVCLASS_PORTS, nullptr, nullptr, DIGCF_PRESENT);
    if (devices == INVALID_HANDLE_VALUE) return {};
    std::vector<ListedPort> listed;
    SP_DEVINFO_DATA device{};
    // SetupAPI checks cbSize to know the structure's version, so it must be set before the first
    // enumeration call.
    device.cbSize = sizeof device;
    for (DWORD index = 0; SetupDiEnumDeviceInfo(devices, index, &device); ++index)
        listed.push_back({Narrow(DeviceValue(devices, device, L"PortName")),
                          Narrow(FriendlyName(devices, device))});
    // The device set must outlive the loop, as both lookups use it; the strings in listed are
    // copies and remain valid.
    SetupDiDestroyDeviceInfoList(devices);
    return ComPortsOf(listed);
}

std::vector<SerialPort> ConsolesLeftOut(const DeviceRoots&) {
    return {};
}

bool IsConsole(const std::string&, const DeviceRoots&) {
    return false;
}

}  // namespace vantiro
