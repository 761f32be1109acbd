/*
 * Reads the network settings from JSON and converts a server address to and from text. LoadFile
 * reads the whole file and passes it to Parse, which starts from the defaults and overrides the
 * fields present. Parse stops at the first bad field, so a caller gets complete settings or an
 * error. SetServer also serves Parse as the check for webSocket.
 */
#include "engine/net/transport/NetworkSettings.h"

#include <charconv>
#include <fstream>
#include <sstream>

#include <fmt/core.h>
#include <nlohmann/json.hpp>

using Json = nlohmann::json;

Result<NetworkSettings> NetworkSettings::Parse(std::string_view text, std::string_view fileName) {
    // The false turns exceptions off, so bad JSON comes back as a discarded value.
    const Json root = Json::parse(text, nullptr, false);
    if (root.is_discarded()) return Error{fmt::format("{}: not valid JSON", fileName)};
    if (!root.is_object()) return Error{fmt::format("{}: the file must be an object", fileName)};
    NetworkSettings s;
    for (auto it = root.begin(); it != root.end(); ++it) {
        const std::string& key = it.key();
        const Json& v = it.value();
        // Bounds are inclusive and tested at 64 bits before narrowing to int. A value written as
        // 20.0 is refused because JSON stores it as a float.
        auto integer = [&](int low, int high) -> Result<int> {
            if (!v.is_number_integer() || v.get<int64_t>() < low || v.get<int64_t>() > high)
                return Error{fmt::format("{}: \"{}\" must be a whole number from {} to {}", fileName, key, low, high)};
            return static_cast<int>(v.get<int64_t>());
        };
        if (key == "serverAddress") {
            if (!v.is_string() || v.get<std::string>().empty())
                return Error{fmt::format("{}: \"serverAddress\" must be a host name or address", fileName)};
            s.serverAddress = v.get<std::string>();
        } else if (key == "webSocket") {
            // A scratch object takes the parsed address, so checking webSocket leaves
            // serverAddress and port alone. The empty scheme test turns down a bare HOST:PORT,
            // which SetServer itself accepts.
            NetworkSettings check;
            if (!v.is_string() || !check.SetServer(v.get<std::string>()) || check.scheme.empty())
                return Error{fmt::format("{}: \"webSocket\" must be ws://HOST:PORT or wss://HOST:PORT", fileName)};
            s.webSocket = v.get<std::string>();
        } else if (key == "port" || key == "sendRate" || key == "connectTimeoutMs" || key == "timeoutMs" ||
                   key == "linkLostMs") {
            // The last range, 100 to 120000, covers the three millisecond fields.
            auto n = key == "port" ? integer(1, 65535) : key == "sendRate" ? integer(1, 60) : integer(100, 120000);
            if (!n) return Error{n.ErrorMessage()};
            if (key == "port") s.port = static_cast<uint16_t>(*n);
            else if (key == "sendRate") s.sendRate = *n;
            else if (key == "connectTimeoutMs") s.connectTimeoutMs = *n;
            else if (key == "linkLostMs") s.linkLostMs = *n;
            else s.timeoutMs = *n;
        } else {
            // A misspelt key fails here rather than silently leaving its default in force.
            return Error{
                fmt::format("{}: unknown field \"{}\" (known: serverAddress, port, webSocket, sendRate, "
                            "connectTimeoutMs, timeoutMs, linkLostMs)",
                            fileName, key)};
        }
    }
    return s;
}

Result<NetworkSettings> NetworkSettings::LoadFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return Error{fmt::format("{}: cannot open the network settings", file.generic_string())};
    std::ostringstream text;
    text << in.rdbuf();
    return Parse(text.str(), file.generic_string());
}

// The members are written only after every check has passed, so a failed call leaves the settings
// as they were.
Result<void> NetworkSettings::SetServer(std::string_view server) {
    std::string_view hostAndPort = server, schemeGiven;
    if (const size_t at = server.find("://"); at != std::string_view::npos) {
        schemeGiven = server.substr(0, at);
        if (schemeGiven != "ws" && schemeGiven != "wss")
            return Error{fmt::format("--server \"{}\": the scheme must be ws:// or wss:// (or none, for UDP)", server)};
        hostAndPort = server.substr(at + 3);
        // Just one trailing slash is dropped; a longer path stays in the port text and fails the
        // number check.
        if (hostAndPort.ends_with('/')) hostAndPort.remove_suffix(1);
    }
    // The last colon splits host from port: in HOST:5055 it is at 4, leaving 5055 as the port
    // text. Earlier colons stay in the host.
    size_t colon = hostAndPort.rfind(':');
    if (colon == std::string_view::npos || colon == 0 || colon + 1 == hostAndPort.size())
        return Error{fmt::format("--server \"{}\": expected HOST:PORT, e.g. 127.0.0.1:5055", server)};
    std::string_view portText = hostAndPort.substr(colon + 1);
    int value = 0;
    auto [end, ec] = std::from_chars(portText.data(), portText.data() + portText.size(), value);
    // Comparing end refuses trailing characters such as 5055x, which from_chars alone would read
    // as 5055.
    if (ec != std::errc() || end != portText.data() + portText.size() || value < 1 || value > 65535)
        return Error{fmt::format("--server \"{}\": the port must be a number from 1 to 65535", server)};
    serverAddress = std::string(hostAndPort.substr(0, colon));
    port = static_cast<uint16_t>(value);
    scheme = std::string(schemeGiven);
    return {};
}

std::string NetworkSettings::Server() const {
    // Without the scheme, a WebSocket address given back to SetServer would turn into a UDP one.
    return scheme.empty() ? fmt::format("{}:{}", serverAddress, port)
                          : fmt::format("{}://{}:{}", scheme, serverAddress, port);
}
