#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <string>
#include <string_view>

// A TCP connection spoken by hand, to do at the door what a well-behaved client never does.
struct RawTcp {
    explicit RawTcp(uint16_t port, int receiveBuffer = 0) {
        fd = socket(AF_INET, SOCK_STREAM, 0);
        // Set before connecting, so that the window stays small: a peer that never reads.
        if (receiveBuffer > 0) setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_port = htons(port);
        at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ok = connect(fd, reinterpret_cast<sockaddr*>(&at), sizeof at) == 0;
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL, 0) | O_NONBLOCK);
    }
    ~RawTcp() { close(fd); }
    RawTcp(const RawTcp&) = delete;
    RawTcp& operator=(const RawTcp&) = delete;

    void Write(std::string_view text) {
        while (!text.empty()) {
            const ssize_t n = send(fd, text.data(), text.size(), MSG_NOSIGNAL);
            if (n <= 0) return;
            text.remove_prefix(static_cast<size_t>(n));
        }
    }
    // Takes in what has arrived; false once the server has closed the connection.
    bool Read() {
        char buffer[4096];
        for (;;) {
            const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
            if (n > 0) {
                got.append(buffer, static_cast<size_t>(n));
                continue;
            }
            if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) closed = true;
            return !closed;
        }
    }

    // The upgrade request of a browser (with an Origin) or another client (without).
    static std::string Upgrade(std::string_view origin = {}, std::string_view extra = {}) {
        std::string r =
            "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
            "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n";
        if (!origin.empty()) r += "Origin: " + std::string(origin) + "\r\n";
        r += extra;
        return r + "\r\n";
    }

    int fd = -1;
    bool ok = false;
    bool closed = false;
    std::string got;
};
