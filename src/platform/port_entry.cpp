/*
 * Reads, writes and describes the entry files that can point a port number at a network address.
 * ReadPortEntry sorts what lies at the entry's path into a kind, with ParseNetworkAddress judging
 * a regular file's first line; setting, clearing and describing an entry all start from that kind.
 * Nothing is cached, so each call sees the folder as it is then. Failures travel as text for
 * people, and an empty string from the set and clear calls means success.
 */
#include "platform/port_entry.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "platform/make_directories.h"
#include "platform/port_path.h"
#include "platform/replace_file.h"

namespace vantiro {
namespace {

namespace fs = std::filesystem;

// Kept in lower case, since StartsWithNoCase lowers only the text it is given.
constexpr std::string_view kRfc2217 = "rfc2217://";
constexpr std::string_view kSocket = "socket://";
// More than any address; a longer first line is not one.
constexpr size_t kFirstLineLimit = 512;

// The result is a view into text, so it lives only as long as the characters behind it.
std::string_view Trimmed(std::string_view text) {
    const auto blank = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    return text;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    // The size is checked first, because equal reads as many characters from text as prefix has.
    return text.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(), [](char lower, char c) {
               return std::tolower(static_cast<unsigned char>(c)) == lower;
           });
}

bool HostNameCharacter(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.' || c == '_';
}

// The host-name characters admit a zone such as the %eth0 in fe80::1%eth0, whose letters are not
// all hex digits.
bool Ipv6Character(char c) {
    return std::isxdigit(static_cast<unsigned char>(c)) || c == ':' || c == '.' || c == '%' ||
           HostNameCharacter(c);
}

// Lets a parse step record its reason and return in one statement; problem may be null.
std::optional<NetworkAddress> Fail(std::string* problem, std::string text) {
    if (problem) *problem = std::move(text);
    return std::nullopt;
}

std::string FirstLine(const fs::path& path, bool* readable) {
    std::ifstream file(path, std::ios::binary);
    *readable = static_cast<bool>(file);
    // One character beyond the limit is read, so that a first line that is too long still shows as
    // longer than kFirstLineLimit in ReadPortEntry.
    std::string line(kFirstLineLimit + 1, '\0');
    file.read(line.data(), static_cast<std::streamsize>(line.size()));
    // A shorter file ends the read early, and gcount tells how much arrived.
    line.resize(static_cast<size_t>(file.gcount()));
    if (const size_t end = line.find_first_of("\r\n"); end != std::string::npos) line.resize(end);
    return line;
}

std::string LeftAlone(const PortEntry& entry) {
    return entry.path + " is set up by hand (a link or a device); remove it first";
}

}  // namespace

std::string NetworkAddress::Text() const {
    const bool v6 = host.find(':') != std::string::npos;
    return std::string(protocol == Protocol::rfc2217 ? kRfc2217 : kSocket) +
           (v6 ? "[" + host + "]" : host) + ":" + std::to_string(port);
}

std::optional<NetworkAddress> ParseNetworkAddress(std::string_view text, std::string* problem) {
    text = Trimmed(text);
    NetworkAddress address;
    // The protocol already defaults to rfc2217, so this branch only drops the prefix.
    if (StartsWithNoCase(text, kRfc2217)) {
        text.remove_prefix(kRfc2217.size());
    } else if (StartsWithNoCase(text, kSocket)) {
        address.protocol = NetworkAddress::Protocol::socket;
        text.remove_prefix(kSocket.size());
    } else {
        return Fail(problem, "it starts with neither rfc2217:// nor socket://");
    }
    std::string_view host;
    if (!text.empty() && text.front() == '[') {
        const size_t close = text.find(']');
        if (close == std::string_view::npos) return Fail(problem, "the IPv6 host has no ']'");
        host = text.substr(1, close - 1);
        text.remove_prefix(close + 1);
        if (host.empty() || !std::all_of(host.begin(), host.end(), Ipv6Character))
            return Fail(problem, "the host in brackets is no IPv6 address");
    } else {
        // Without a colon the whole text becomes the host and text is left empty, which the port
        // check below reports.
        const size_t colon = text.find(':');
        host = text.substr(0, colon);
        text.remove_prefix(colon == std::string_view::npos ? text.size() : colon);
        if (host.empty()) return Fail(problem, "it names no host");
        if (!std::all_of(host.begin(), host.end(), HostNameCharacter))
            return Fail(problem, "the host \"" + std::string(host) +
                                     "\" is no name or address (an IPv6 address goes in brackets)");
    }
    // Both branches leave text at what follows the host: "[::1]:4001" and "box:4001" each arrive
    // here as ":4001".
    if (text.empty() || text.front() != ':') return Fail(problem, "it names no port (host:port)");
    text.remove_prefix(1);
    // A trailing slash is what a copied URL often ends with.
    if (!text.empty() && text.back() == '/') text.remove_suffix(1);
    uint32_t port = 0;
    // At most five digits are taken, so the sum stays within 99999 and cannot overflow before the
    // range check.
    const bool digits =
        !text.empty() && text.size() <= 5 && std::all_of(text.begin(), text.end(), [](char c) {
            return std::isdigit(static_cast<unsigned char>(c));
        });
    if (digits)
        for (const char c : text) port = port * 10 + static_cast<uint32_t>(c - '0');
    if (!digits || port < 1 || port > 65535)
        return Fail(problem, "the port \"" + std::string(text) + "\" is no number from 1 to 65535");
    address.host = std::string(host);
    address.port = static_cast<uint16_t>(port);
    return address;
}

std::string PortEntryPath(int portNo, const std::string& dir) {
    return dir + "/" + PortEntryName(portNo);
}

PortEntry ReadPortEntry(int portNo, const std::string& dir) {
    PortEntry entry;
    entry.path = PortEntryPath(portNo, dir);
    std::error_code error;
    // symlink_status looks at the link itself, so a link whose device is unplugged still counts as
    // an entry.
    const fs::file_status status = fs::symlink_status(entry.path, error);
    if (error || status.type() == fs::file_type::not_found) return entry;
    if (status.type() != fs::file_type::regular) {
        entry.kind = PortEntry::Kind::device;
        return entry;
    }
    bool readable = false;
    const std::string line = FirstLine(entry.path, &readable);
    std::string problem;
    if (!readable) {
        problem = "it cannot be read";
    } else if (line.size() > kFirstLineLimit) {
        problem = "its first line is too long for an address";
    } else if (auto address = ParseNetworkAddress(line, &problem)) {
        entry.kind = PortEntry::Kind::network;
        entry.address = *std::move(address);
        return entry;
    }
    entry.kind = PortEntry::Kind::malformed;
    entry.problem = "the entry " + entry.path +
                    " is a file, but no network address (rfc2217://host:port or "
                    "socket://host:port) on its first line: " +
                    problem;
    return entry;
}

std::string SetNetworkEntry(int portNo, const std::string& dir, const NetworkAddress& address) {
    const PortEntry entry = ReadPortEntry(portNo, dir);
    // Only a device entry stops the write; a malformed file is replaced just as a network entry
    // is.
    if (entry.kind == PortEntry::Kind::device) return LeftAlone(entry);
    const std::string line = address.Text() + "\n";
    if (!MakeDirectories(dir) ||
        !ReplaceFileContents(entry.path,
                             std::span(reinterpret_cast<const uint8_t*>(line.data()), line.size())))
        return "cannot write " + entry.path;
    return {};
}

std::string ClearNetworkEntry(int portNo, const std::string& dir) {
    const PortEntry entry = ReadPortEntry(portNo, dir);
    if (entry.kind == PortEntry::Kind::none) return {};
    // A malformed file passes this check and is removed like a network entry.
    if (entry.kind == PortEntry::Kind::device) return LeftAlone(entry);
    std::error_code error;
    fs::remove(entry.path, error);
    if (error) return "cannot remove " + entry.path + ": " + error.message();
    return {};
}

std::string PortDescription(int portNo, const std::string& dir,
                            const std::vector<SerialPort>& present) {
    const PortEntry entry = ReadPortEntry(portNo, dir);
    if (entry.kind == PortEntry::Kind::network)
        return entry.address.Text() + " - Network port (set in " + entry.path + ")";
    if (entry.kind == PortEntry::Kind::malformed) return "cannot be opened: " + entry.problem;
    // Reached both with no entry and with a device entry; PortFor settles which port that is.
    return PortSummary(PortFor(portNo, dir, present));
}

}  // namespace vantiro
