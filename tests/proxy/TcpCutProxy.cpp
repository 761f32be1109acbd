// A TCP relay between clients and a server on loopback, for tests, whose link can be cut: each
// connection to it is carried to the server on a connection of its own, byte for byte.
//
//   tcp_cut_proxy --to 127.0.0.1:PORT [--port 0] [--cut-seconds 5] [--seconds 300]
//
// Prints "proxy on 127.0.0.1:PORT" once it listens. SIGUSR1 cuts the link: every connection
// through it is reset at once, both ways, as a network that went away leaves it, and new ones are
// reset as they come, for --cut-seconds ("cut for S s" when it starts, "link back" when it ends).
// Loopback only.
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <vector>

#include "ProxyRun.h"

namespace {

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
    explicit Proxy(ProxyRun& run) : _run(run), _listen(run.Bound(SOCK_STREAM, run.port())) {}

    uint16_t port() const { return ProxyRun::LocalPort(_listen); }

    void Run() {
        while (_run.Going()) {
            std::vector<pollfd> fds{{_listen, POLLIN, 0}};
            for (const Pair& p : _pairs) fds.push_back({p.client, POLLIN, 0}), fds.push_back({p.server, POLLIN, 0});
            const size_t polled = _pairs.size();
            poll(fds.data(), fds.size(), 50);
            const bool cut = _run.Cut();
            if (fds[0].revents & POLLIN) Accept(cut);
            std::vector<Pair> kept;
            for (size_t i = 0; i < _pairs.size(); ++i) {
                const Pair& p = _pairs[i];
                // Connections accepted in this pass were not polled yet.
                const bool ok = !cut && (i >= polled || (Carry(fds[1 + 2 * i], p.client, p.server) &&
                                                         Carry(fds[2 + 2 * i], p.server, p.client)));
                if (ok) kept.push_back(p);
                else Reset(p.client), Reset(p.server);
            }
            _pairs = std::move(kept);
        }
        for (const Pair& p : _pairs) close(p.client), close(p.server);
    }

private:
    void Accept(bool cut) {
        for (;;) {
            const int client = accept(_listen, nullptr, nullptr);
            if (client < 0) return;
            if (cut) {
                Reset(client);
                continue;
            }
            const int server = socket(AF_INET, SOCK_STREAM, 0);
            const sockaddr_in& to = _run.server();
            if (server < 0 || connect(server, reinterpret_cast<const sockaddr*>(&to), sizeof to) != 0) {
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

    ProxyRun& _run;
    int _listen;
    std::vector<Pair> _pairs;
};

}  // namespace

int main(int argc, char** argv) {
    ProxyRun run("tcp_cut_proxy", 300);
    run.Parse(argc, argv, [](const std::string&, const char*) { return false; });
    Proxy proxy(run);
    run.Listening(proxy.port());
    proxy.Run();
    return 0;
}
