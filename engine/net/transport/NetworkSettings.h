#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Result.h"

// How a client reaches the room service: content/network.json, where the app's --server
// HOST:PORT may override the address.
struct NetworkSettings {
    std::string serverAddress = "127.0.0.1";
    uint16_t port = 5055;
    int sendRate = 20;            // state updates per second of each view a client controls
    int connectTimeoutMs = 5000;  // giving up on a server that does not answer
    int timeoutMs = 10000;        // a peer heard from for this long is dead (a phone on a train)
    // In a room, a server silent this long (keep-alives included) is given up as lost, and the
    // client takes its place back on a new connection.
    int linkLostMs = 3000;
    // How: "" over UDP (ENet), "ws" or "wss" over WebSocket (a browser, or a desktop client given
    // a ws:// address), wss with TLS.
    std::string scheme;
    std::string tlsTrustFile;  // wss: a certificate to trust besides the system's (a self-signed one)
    // The browser's server when the page names none: "ws://HOST:PORT" or "wss://HOST:PORT".
    std::string webSocket;

    // Parses the file's text; the error names the file and the field.
    static Result<NetworkSettings> Parse(std::string_view text, std::string_view fileName);
    // The settings file the content catalogue resolved (network.json).
    static Result<NetworkSettings> LoadFile(const std::filesystem::path& file);
    // "HOST:PORT" into the address and port, or "ws://HOST:PORT" / "wss://HOST:PORT" into those
    // and the scheme.
    Result<void> SetServer(std::string_view hostAndPort);
    // The server as SetServer takes it.
    std::string Server() const;
};
