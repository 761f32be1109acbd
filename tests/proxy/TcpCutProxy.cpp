// A TCP relay between clients and a server on loopback, for tests, whose link can be cut: each
// connection to it is carried to the server on a connection of its own, byte for byte.
//
//   tcp_cut_proxy --to 127.0.0.1:PORT [--port 0] [--cut-seconds 5] [--seconds 300] [--cut-how reset]
//
// Prints "proxy on 127.0.0.1:PORT" once it listens. SIGUSR1 cuts the link for --cut-seconds ("cut
// for S s" when it starts, "link back" when it ends). --cut-how reset (the default): every
// connection through it is reset at once, both ways, as a network that went away leaves it, and
// new ones are reset as they come. --cut-how silent: nothing is carried and nothing is said, as a
// phone's old network that went quiet; new connections are taken and never answered; when the
// cut ends, all of those are reset (the old path is gone for good) and new ones go through.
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
    Proxy(ProxyRun& run, bool silent) : _run(run), _silent(silent), _listen(run.Bound(SOCK_STREAM, run.port())) {}

    uint16_t port() const { return ProxyRun::LocalPort(_listen); }

    void Run() {
        while (_run.Going()) {
            const bool quiet = _silent && _wasCut;  // what waits is left unread
            std::vector<pollfd> fds{{_listen, POLLIN, 0}};
            if (!quiet)
                for (const Pair& p : _pairs) fds.push_back({p.client, POLLIN, 0}), fds.push_back({p.server, POLLIN, 0});
            const size_t polled = quiet ? 0 : _pairs.size();
            poll(fds.data(), fds.size(), 50);
            const bool cut = _run.Cut();
            if (_silent && _wasCut && !cut) EndSilence();
            _wasCut = cut;
            if (fds[0].revents & POLLIN) Accept(cut);
            if (_silent && cut) continue;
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
        for (int held : _held) close(held);
    }

private:
    void EndSilence() {
        for (const Pair& p : _pairs) Reset(p.client), Reset(p.server);
        for (int held : _held) Reset(held);
        _pairs.clear();
        _held.clear();
    }

    void Accept(bool cut) {
        for (;;) {
            const int client = accept(_listen, nullptr, nullptr);
            if (client < 0) return;
            if (cut && _silent) {
                _held.push_back(client);
                continue;
            }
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
    bool _silent;
    bool _wasCut = false;
    int _listen;
    std::vector<Pair> _pairs;
    std::vector<int> _held;  // taken during a silent cut, never answered
};

}  // namespace

int main(int argc, char** argv) {
    ProxyRun run("tcp_cut_proxy", 300);
    bool silent = false;
    run.Parse(argc, argv, [&](const std::string& flag, const char* value) {
        if (flag != "--cut-how") return false;
        const std::string how = value;
        if (how != "reset" && how != "silent") run.Usage("--cut-how is reset or silent, not " + how);
        silent = how == "silent";
        return true;
    });
    Proxy proxy(run, silent);
    run.Listening(proxy.port());
    proxy.Run();
    return 0;
}
