#pragma once

#include <netinet/in.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

// What the test proxies share: their common flags (--to, --port, --seconds, --cut-seconds), the
// rule that they only relay on loopback, SIGTERM/SIGINT to stop, the SIGUSR1 cut of the link
// for --cut-seconds ("cut for S s" when it starts, "link back" when it ends) and the line
// "proxy on 127.0.0.1:PORT" once they listen.
class ProxyRun {
public:
    using Clock = std::chrono::steady_clock;
    // A flag of the proxy's own and its value; false when it is not one.
    using OwnFlag = std::function<bool(const std::string& flag, const char* value)>;

    ProxyRun(const char* name, double defaultSeconds);

    // Exits (2) with the reason on a bad or unknown flag.
    void Parse(int argc, char** argv, const OwnFlag& own);
    [[noreturn]] void Usage(const std::string& why) const;

    const sockaddr_in& server() const { return _server; }
    uint16_t port() const { return _port; }

    // A non-blocking socket of the type (SOCK_STREAM, SOCK_DGRAM) bound to 127.0.0.1:port; exits
    // when it cannot be had.
    int Bound(int type, uint16_t port) const;
    static uint16_t LocalPort(int fd);

    // Says where it listens; the run's time counts from here.
    void Listening(uint16_t port);
    // Until SIGTERM/SIGINT or the end of --seconds.
    bool Going() const;
    // Whether the link is cut now; takes a SIGUSR1 asked since the last call.
    bool Cut();

    static Clock::time_point After(double seconds) {
        return Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    }

private:
    sockaddr_in Loopback(const std::string& text) const;

    const char* _name;
    sockaddr_in _server{};
    uint16_t _port = 0;
    double _seconds, _cutSeconds = 5;
    Clock::time_point _end{};
    bool _cut = false;
    Clock::time_point _cutUntil{};
};
