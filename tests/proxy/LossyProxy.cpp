// A lossy network between UDP peers on loopback, for tests: clients send to this proxy, which
// forwards each client's datagrams to the server from a socket of that client's own (so the
// server sees one peer per client) and the server's answers back, dropping, delaying,
// duplicating and reordering datagrams at the rates given, the same both ways.
//
//   lossy_proxy --to 127.0.0.1:5055 [--port 0] [--loss 0.05] [--delay-ms 100] [--jitter-ms 30]
//               [--duplicate 0.01] [--reorder 0.01] [--seconds 60] [--seed 1] [--cut-seconds 5]
//
// SIGUSR1 cuts the link: for --cut-seconds every datagram either way is lost, as on a network
// that went away ("cut for S s" when it starts, "link back" when it ends).
//
// Prints "proxy on 127.0.0.1:PORT" once it listens, and on exit (after --seconds, or at SIGTERM)
// what it did: "forwarded F, dropped D, duplicated U, reordered R". Loopback only.
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <queue>
#include <random>
#include <string>
#include <vector>

#include "ProxyRun.h"

namespace {

using Clock = ProxyRun::Clock;

struct Settings {
    double loss = 0.05, delayMs = 100, jitterMs = 30, duplicate = 0.01, reorder = 0.01;
    unsigned seed = 1;
};

Settings Parse(ProxyRun& run, int argc, char** argv) {
    Settings s;
    auto rate = [&](const char* text, const std::string& name) {
        char* end = nullptr;
        const double value = std::strtod(text, &end);
        if (*end != '\0' || !(value >= 0 && value <= 1)) run.Usage(name + " must be a share from 0 to 1");
        return value;
    };
    run.Parse(argc, argv, [&](const std::string& flag, const char* value) {
        if (flag == "--loss") s.loss = rate(value, flag);
        else if (flag == "--duplicate") s.duplicate = rate(value, flag);
        else if (flag == "--reorder") s.reorder = rate(value, flag);
        else if (flag == "--delay-ms") s.delayMs = std::atof(value);
        else if (flag == "--jitter-ms") s.jitterMs = std::atof(value);
        else if (flag == "--seed") s.seed = static_cast<unsigned>(std::strtoul(value, nullptr, 10));
        else return false;
        return true;
    });
    if (s.jitterMs > s.delayMs) run.Usage("--jitter-ms must not exceed --delay-ms");
    return s;
}

// Packs address and port into 48 bits, the port in the low 16. Both stay in network byte order,
// which is fine for a key that is only compared.
uint64_t Key(const sockaddr_in& a) { return (uint64_t{a.sin_addr.s_addr} << 16) | a.sin_port; }

struct Datagram {
    Clock::time_point due;
    uint64_t order;  // ties keep their sending order
    int fd;
    sockaddr_in to;
    std::vector<char> bytes;
    // std::greater uses this to turn the queue's usual largest-on-top order round, so the datagram
    // due first is on top.
    bool operator>(const Datagram& other) const { return due != other.due ? due > other.due : order > other.order; }
};

class Proxy {
public:
    Proxy(ProxyRun& run, const Settings& s)
        : _run(run), _s(s), _random(s.seed), _listen(run.Bound(SOCK_DGRAM, run.port())) {}

    uint16_t port() const { return ProxyRun::LocalPort(_listen); }

    void Run() {
        while (_run.Going()) {
            std::vector<pollfd> fds{{_listen, POLLIN, 0}};
            for (auto& [key, upstream] : _upstreams) fds.push_back({upstream.fd, POLLIN, 0});
            int waitMs = 50;
            if (!_queue.empty()) {
                const auto untilDue =
                    std::chrono::ceil<std::chrono::milliseconds>(_queue.top().due - Clock::now()).count();
                waitMs = static_cast<int>(std::clamp<long long>(untilDue, 0, 50));
            }
            poll(fds.data(), fds.size(), waitMs);
            _cut = _run.Cut();
            if (fds[0].revents & POLLIN) FromClients();
            for (size_t i = 1; i < fds.size(); ++i)
                if (fds[i].revents & POLLIN) FromServer(fds[i].fd);
            SendDue();
        }
        std::printf("forwarded %ld, dropped %ld, duplicated %ld, reordered %ld\n", _forwarded, _dropped, _duplicated,
                    _reordered);
        std::fflush(stdout);
    }

private:
    struct Upstream {
        int fd;
        sockaddr_in client;
    };

    void FromClients() {
        char buffer[65536];
        for (;;) {
            sockaddr_in from{};
            socklen_t length = sizeof from;
            const ssize_t n = recvfrom(_listen, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &length);
            if (n < 0) return;
            auto it = _upstreams.find(Key(from));
            if (it == _upstreams.end()) {
                const int fd = _run.Bound(SOCK_DGRAM, 0);
                it = _upstreams.emplace(Key(from), Upstream{fd, from}).first;
                _clientOf[fd] = from;
            }
            Impair(it->second.fd, _run.server(), buffer, static_cast<size_t>(n));
        }
    }

    void FromServer(int fd) {
        char buffer[65536];
        for (;;) {
            const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
            if (n < 0) return;
            // Answers leave through the listening socket, so the client sees them come from the
            // address it sent to.
            Impair(_listen, _clientOf[fd], buffer, static_cast<size_t>(n));
        }
    }

    void Impair(int fd, const sockaddr_in& to, const char* bytes, size_t size) {
        if (_cut) {
            ++_dropped;
            return;
        }
        std::uniform_real_distribution<double> share(0, 1);
        if (share(_random) < _s.loss) {
            ++_dropped;
            return;
        }
        const int copies = share(_random) < _s.duplicate ? 2 : 1;
        _duplicated += copies - 1;
        for (int c = 0; c < copies; ++c) {
            double ms = _s.delayMs + (share(_random) * 2 - 1) * _s.jitterMs;
            if (share(_random) < _s.reorder) {
                ms += _s.jitterMs * 2 + 10;  // held back past the ones sent after it
                ++_reordered;
            }
            const auto due = Clock::now() +
                             std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double, std::milli>(ms));
            _queue.push(Datagram{due, _order++, fd, to, std::vector<char>(bytes, bytes + size)});
        }
    }

    void SendDue() {
        const auto now = Clock::now();
        while (!_queue.empty() && _queue.top().due <= now) {
            // A reference into the queue, valid only until pop, so the send has to come first.
            const Datagram& d = _queue.top();
            sendto(d.fd, d.bytes.data(), d.bytes.size(), 0, reinterpret_cast<const sockaddr*>(&d.to), sizeof d.to);
            ++_forwarded;
            _queue.pop();
        }
    }

    ProxyRun& _run;
    Settings _s;
    std::mt19937 _random;
    int _listen;
    std::map<uint64_t, Upstream> _upstreams;
    std::map<int, sockaddr_in> _clientOf;
    std::priority_queue<Datagram, std::vector<Datagram>, std::greater<>> _queue;
    uint64_t _order = 0;
    bool _cut = false;
    long _forwarded = 0, _dropped = 0, _duplicated = 0, _reordered = 0;
};

}  // namespace

int main(int argc, char** argv) {
    ProxyRun run("lossy_proxy", 60);
    const Settings settings = Parse(run, argc, argv);
    Proxy proxy(run, settings);
    run.Listening(proxy.port());
    proxy.Run();
    return 0;
}
