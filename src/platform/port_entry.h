#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/serial_ports.h"

namespace vantiro {
// A port on the network: a serial line that a device server offers, with
// the line format set by the client (RFC 2217, "rfc2217://host:port") or
// fixed at the server (a plain TCP socket, "socket://host:port"). An IPv6
// host is written in brackets: "rfc2217://[fe80::1%eth0]:4001".
struct NetworkAddress {
    enum class Protocol { rfc2217, socket };
    Protocol protocol = Protocol::rfc2217;
    std::string host;  // without brackets
    uint16_t port = 0;

    // The address as it is written.
    std::string Text() const;
    friend bool operator==(const NetworkAddress&, const NetworkAddress&) = default;
};

// The address text names, trimmed of surrounding blanks; or nothing, with
// why not in *problem, in words a user can act on.
std::optional<NetworkAddress> ParseNetworkAddress(std::string_view text, std::string* problem);

// What port n's entry in a folder (PortEntryName) says port n opens.
struct PortEntry {
    enum class Kind {
        none,       // no entry: the port is counted among those present
        device,     // a link to a device, or the device node itself
        network,    // a text file whose first line is an address
        malformed,  // a file that names neither
    };
    Kind kind = Kind::none;
    std::string path;        // PortEntryPath
    NetworkAddress address;  // for network
    std::string problem;     // for malformed: what is wrong with it
};

// folder/PortEntryName(n)
std::string PortEntryPath(int portNo, const std::string& dir);
PortEntry ReadPortEntry(int portNo, const std::string& dir);

// Makes port n open address, in its entry file in dir. An entry that is a
// link or a device is set up by hand and is left alone. Returns, for people,
// why the entry could not be made; empty when it was.
std::string SetNetworkEntry(int portNo, const std::string& dir, const NetworkAddress& address);
// Removes port n's network entry, so that it opens a serial port again;
// nothing to do when there is none. A link or a device is left alone.
// Returns, for people, why the entry could not be removed; empty when it was.
std::string ClearNetworkEntry(int portNo, const std::string& dir);

// What port n opens, in one line for people: the address of a port on the
// network and where it is set, what is wrong with a broken entry, or the
// serial port as PortSummary tells it.
std::string PortDescription(int portNo, const std::string& dir,
                            const std::vector<SerialPort>& present);

}  // namespace vantiro
