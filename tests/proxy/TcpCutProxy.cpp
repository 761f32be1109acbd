// A TCP relay between clients and a server on loopback, for tests, whose link can be cut: each
// connection to it is carried to the server on a connection of its own, byte for byte.
//
//   tcp_cut_proxy --to 127.0.0.1:PORT [--port 0] [--cut-seconds 5] [--seconds 300]
//
// Prints "proxy on 127.0.0.1:PORT" once it listens. SIGUSR1 cuts the link: every connection
// through it is reset at once, both ways, as a network that went away leaves it, and new ones are
// reset as they come, for --cut-seconds ("cut for S s" when it starts, "link back" when it ends).
// Loopback only.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

volatile sig_atomic_t stopping = 0;
volatile sig_atomic_t cutAsked = 0;
void Stop(int) { stopping = 1; }
void Cut(int) { cutAsked = 1; }

[[noreturn]] void Usage(const std::string& why) {
    std::fprintf(stderr, "tcp_cut_proxy: %s\n", why.c_str());
    std::exit(2);
}

struct Settings {
    sockaddr_in server{};
    uint16_t port = 0;
    double cutSeconds = 5, seconds = 300;
};

sockaddr_in Loopback(const std::string& text) {
    const size_t colon = text.rfind(':');
    sockaddr_in address{};
    address.sin_family = AF_INET;
    if (colon == std::string::npos || inet_pton(AF_INET, text.substr(0, colon).c_str(), &address.sin_addr) != 1)
        Usage("expected an IPv4 HOST:PORT, got \"" + text + "\"");
    if ((ntohl(address.sin_addr.s_addr) >> 24) != 127) Usage("\"" + text + "\" is not on loopback");
    address.sin_port = htons(static_cast<uint16_t>(std::atoi(text.c_str() + colon + 1)));
    return address;
}

Settings Parse(int argc, char** argv) {
    Settings s;
    bool haveServer = false;
    for (int i = 1; i < argc; ++i) {
        const std::string flag = argv[i];
        if (i + 1 >= argc) Usage(flag + " needs a value");
        const char* value = argv[++i];
        if (flag == "--to") s.server = Loopback(value), haveServer = true;
        else if (flag == "--port") s.port = static_cast<uint16_t>(std::atoi(value));
        else if (flag == "--cut-seconds") s.cutSeconds = std::atof(value);
        else if (flag == "--seconds") s.seconds = std::atof(value);
        else Usage("unknown flag " + flag);
    }
    if (!haveServer) Usage("--to HOST:PORT is required");
    if (!(s.cutSeconds > 0 && s.cutSeconds <= 600)) Usage("--cut-seconds must be from 0 to 600");
    if (!(s.seconds > 0 && s.seconds <= 3600)) Usage("--seconds must be from 0 to 3600");
    return s;
}

// Closes with a reset rather than a goodbye: what a dead network looks like to both ends.
void Reset(int fd) {
    linger hard{1, 0};
    setsockopt(fd, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
    close(fd);
}

struct Pair {
    int client = -1, server = -1;
};

class Proxy {
public:
    explicit Proxy(const Settings& s) : _s(s) {
        _listen = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        const int yes = 1;
        setsockopt(_listen, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        sockaddr_in local{};
        local.sin_family = AF_INET;
        local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        local.sin_port = htons(s.port);
        if (_listen < 0 || bind(_listen, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
            listen(_listen, 64) != 0) {
            std::perror("tcp_cut_proxy: listen");
            std::exit(1);
        }
    }

    uint16_t port() const {
        sockaddr_in local{};
        socklen_t length = sizeof local;
        getsockname(_listen, reinterpret_cast<sockaddr*>(&local), &length);
        return ntohs(local.sin_port);
    }

    void Run() {
        const auto end = Clock::now() +
                         std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(_s.seconds));
        while (!stopping && Clock::now() < end) {
            std::vector<pollfd> fds{{_listen, POLLIN, 0}};
            for (const Pair& p : _pairs) fds.push_back({p.client, POLLIN, 0}), fds.push_back({p.server, POLLIN, 0});
            const size_t polled = _pairs.size();
            poll(fds.data(), fds.size(), 50);
            WatchCut();
            if (fds[0].revents & POLLIN) Accept();
            std::vector<Pair> kept;
            for (size_t i = 0; i < _pairs.size(); ++i) {
                const Pair& p = _pairs[i];
                // Connections accepted in this pass were not polled yet.
                const bool ok = !_cut && (i >= polled || (Carry(fds[1 + 2 * i], p.client, p.server) &&
                                                          Carry(fds[2 + 2 * i], p.server, p.client)));
                if (ok) kept.push_back(p);
                else Reset(p.client), Reset(p.server);
            }
            _pairs = std::move(kept);
        }
        for (const Pair& p : _pairs) close(p.client), close(p.server);
    }

private:
    void WatchCut() {
        if (cutAsked) {
            cutAsked = 0;
            _cut = true;
            _cutUntil = Clock::now() +
                        std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(_s.cutSeconds));
            std::printf("cut for %g s\n", _s.cutSeconds);
            std::fflush(stdout);
        }
        if (_cut && Clock::now() >= _cutUntil) {
            _cut = false;
            std::printf("link back\n");
            std::fflush(stdout);
        }
    }

    void Accept() {
        for (;;) {
            const int client = accept(_listen, nullptr, nullptr);
            if (client < 0) return;
            if (_cut) {
                Reset(client);
                continue;
            }
            const int server = socket(AF_INET, SOCK_STREAM, 0);
            if (server < 0 || connect(server, reinterpret_cast<const sockaddr*>(&_s.server), sizeof _s.server) != 0) {
                Reset(client);
                if (server >= 0) close(server);
                continue;
            }
            _pairs.push_back({client, server});
        }
    }

    // Moves what arrived on `from` to `to`; false once either end is gone.
    static bool Carry(const pollfd& polled, int from, int to) {
        if (polled.revents & (POLLERR | POLLNVAL)) return false;
        if (!(polled.revents & (POLLIN | POLLHUP))) return true;
        char buffer[65536];
        const ssize_t n = recv(from, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n <= 0) return false;
        for (ssize_t sent = 0; sent < n;) {
            const ssize_t w = send(to, buffer + sent, static_cast<size_t>(n - sent), MSG_NOSIGNAL);
            if (w <= 0) return false;
            sent += w;
        }
        return true;
    }

    Settings _s;
    int _listen = -1;
    std::vector<Pair> _pairs;
    bool _cut = false;
    Clock::time_point _cutUntil{};
};

}  // namespace

int main(int argc, char** argv) {
    const Settings settings = Parse(argc, argv);
    signal(SIGTERM, Stop);
    signal(SIGINT, Stop);
    signal(SIGUSR1, Cut);
    Proxy proxy(settings);
    std::printf("proxy on 127.0.0.1:%u\n", proxy.port());
    std::fflush(stdout);
    proxy.Run();
    return 0;
}
