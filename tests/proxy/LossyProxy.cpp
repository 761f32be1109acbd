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
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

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

namespace {

using Clock = std::chrono::steady_clock;

volatile sig_atomic_t stopping = 0;
void Stop(int) { stopping = 1; }
volatile sig_atomic_t cutAsked = 0;
void Cut(int) { cutAsked = 1; }

struct Settings {
    sockaddr_in server{};
    uint16_t port = 0;
    double loss = 0.05, delayMs = 100, jitterMs = 30, duplicate = 0.01, reorder = 0.01, seconds = 60, cutSeconds = 5;
    unsigned seed = 1;
};

[[noreturn]] void Usage(const std::string& why) {
    std::fprintf(stderr, "lossy_proxy: %s\n", why.c_str());
    std::exit(2);
}

sockaddr_in Loopback(const std::string& text) {
    const size_t colon = text.rfind(':');
    if (colon == std::string::npos) Usage("expected HOST:PORT, got \"" + text + "\"");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    if (inet_pton(AF_INET, text.substr(0, colon).c_str(), &address.sin_addr) != 1)
        Usage("\"" + text + "\" is not an IPv4 address");
    if ((ntohl(address.sin_addr.s_addr) >> 24) != 127) Usage("\"" + text + "\" is not on loopback");
    address.sin_port = htons(static_cast<uint16_t>(std::atoi(text.c_str() + colon + 1)));
    return address;
}

double Rate(const char* text, const char* name) {
    char* end = nullptr;
    const double value = std::strtod(text, &end);
    if (*end != '\0' || !(value >= 0 && value <= 1)) Usage(std::string(name) + " must be a share from 0 to 1");
    return value;
}

Settings Parse(int argc, char** argv) {
    Settings s;
    bool haveServer = false;
    for (int i = 1; i < argc; ++i) {
        const std::string flag = argv[i];
        if (i + 1 >= argc) Usage(flag + " needs a value");
        const char* value = argv[++i];
        if (flag == "--to") {
            s.server = Loopback(value);
            haveServer = true;
        } else if (flag == "--port") {
            s.port = static_cast<uint16_t>(std::atoi(value));
        } else if (flag == "--loss") {
            s.loss = Rate(value, "--loss");
        } else if (flag == "--duplicate") {
            s.duplicate = Rate(value, "--duplicate");
        } else if (flag == "--reorder") {
            s.reorder = Rate(value, "--reorder");
        } else if (flag == "--delay-ms") {
            s.delayMs = std::atof(value);
        } else if (flag == "--jitter-ms") {
            s.jitterMs = std::atof(value);
        } else if (flag == "--seconds") {
            s.seconds = std::atof(value);
        } else if (flag == "--cut-seconds") {
            s.cutSeconds = std::atof(value);
            if (!(s.cutSeconds > 0 && s.cutSeconds <= 600)) Usage("--cut-seconds must be from 0 to 600");
        } else if (flag == "--seed") {
            s.seed = static_cast<unsigned>(std::strtoul(value, nullptr, 10));
        } else {
            Usage("unknown flag " + flag);
        }
    }
    if (!haveServer) Usage("--to HOST:PORT is required");
    if (s.jitterMs > s.delayMs) Usage("--jitter-ms must not exceed --delay-ms");
    if (!(s.seconds > 0 && s.seconds <= 3600)) Usage("--seconds must be from 0 to 3600");
    return s;
}

int UdpSocket(uint16_t port) {
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK, 0);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    local.sin_port = htons(port);
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) {
        std::perror("lossy_proxy: bind");
        std::exit(1);
    }
    return fd;
}

uint64_t Key(const sockaddr_in& a) { return (uint64_t{a.sin_addr.s_addr} << 16) | a.sin_port; }

struct Datagram {
    Clock::time_point due;
    uint64_t order;  // ties keep their sending order
    int fd;
    sockaddr_in to;
    std::vector<char> bytes;
    bool operator>(const Datagram& other) const { return due != other.due ? due > other.due : order > other.order; }
};

class Proxy {
public:
    explicit Proxy(const Settings& s) : _s(s), _random(s.seed), _listen(UdpSocket(s.port)) {}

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
            for (auto& [key, upstream] : _upstreams) fds.push_back({upstream.fd, POLLIN, 0});
            int waitMs = 50;
            if (!_queue.empty()) {
                const auto untilDue =
                    std::chrono::ceil<std::chrono::milliseconds>(_queue.top().due - Clock::now()).count();
                waitMs = static_cast<int>(std::clamp<long long>(untilDue, 0, 50));
            }
            poll(fds.data(), fds.size(), waitMs);
            WatchCut();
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
                const int fd = UdpSocket(0);
                it = _upstreams.emplace(Key(from), Upstream{fd, from}).first;
                _clientOf[fd] = from;
            }
            Impair(it->second.fd, _s.server, buffer, static_cast<size_t>(n));
        }
    }

    void FromServer(int fd) {
        char buffer[65536];
        for (;;) {
            const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
            if (n < 0) return;
            Impair(_listen, _clientOf[fd], buffer, static_cast<size_t>(n));
        }
    }

    void WatchCut() {
        if (cutAsked) {
            cutAsked = 0;
            _cutUntil = Clock::now() +
                        std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(_s.cutSeconds));
            _cut = true;
            std::printf("cut for %g s\n", _s.cutSeconds);
            std::fflush(stdout);
        }
        if (_cut && Clock::now() >= _cutUntil) {
            _cut = false;
            std::printf("link back\n");
            std::fflush(stdout);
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
            const Datagram& d = _queue.top();
            sendto(d.fd, d.bytes.data(), d.bytes.size(), 0, reinterpret_cast<const sockaddr*>(&d.to), sizeof d.to);
            ++_forwarded;
            _queue.pop();
        }
    }

    Settings _s;
    std::mt19937 _random;
    int _listen;
    std::map<uint64_t, Upstream> _upstreams;
    std::map<int, sockaddr_in> _clientOf;
    std::priority_queue<Datagram, std::vector<Datagram>, std::greater<>> _queue;
    uint64_t _order = 0;
    bool _cut = false;
    Clock::time_point _cutUntil{};
    long _forwarded = 0, _dropped = 0, _duplicated = 0, _reordered = 0;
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
