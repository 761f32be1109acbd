/*
 * Common base for the test proxies: it turns the command line into settings, opens loopback
 * sockets and decides when a run ends and when its link is cut. Parse comes first, since Bound
 * needs the port and Listening the duration it read; Listening then sets the deadline Going
 * compares with. Signal handlers only raise two file-wide flags, which the proxy's loop picks up
 * through Going and Cut.
 */
#include "ProxyRun.h"

#include <arpa/inet.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace {

// Printing or reading the clock is not allowed in a signal handler, so the handlers set these
// flags and the loop does the rest.
volatile sig_atomic_t stopping = 0;
volatile sig_atomic_t cutAsked = 0;
void Stop(int) { stopping = 1; }
void AskCut(int) { cutAsked = 1; }

}  // namespace

ProxyRun::ProxyRun(const char* name, double defaultSeconds) : _name(name), _seconds(defaultSeconds) {
    signal(SIGTERM, Stop);
    signal(SIGINT, Stop);
    signal(SIGUSR1, AskCut);
}

void ProxyRun::Usage(const std::string& why) const {
    std::fprintf(stderr, "%s: %s\n", _name, why.c_str());
    std::exit(2);
}

sockaddr_in ProxyRun::Loopback(const std::string& text) const {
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

// Every flag takes a value, so the loop moves two arguments at a time. The common flags are
// matched first, and own sees just the rest.
void ProxyRun::Parse(int argc, char** argv, const OwnFlag& own) {
    bool haveServer = false;
    for (int i = 1; i < argc; ++i) {
        const std::string flag = argv[i];
        if (i + 1 >= argc) Usage(flag + " needs a value");
        const char* value = argv[++i];
        if (flag == "--to") _server = Loopback(value), haveServer = true;
        else if (flag == "--port") _port = static_cast<uint16_t>(std::atoi(value));
        else if (flag == "--seconds") _seconds = std::atof(value);
        else if (flag == "--cut-seconds") _cutSeconds = std::atof(value);
        else if (!own(flag, value)) Usage("unknown flag " + flag);
    }
    if (!haveServer) Usage("--to HOST:PORT is required");
    // Written as a negated range so that NaN is refused too; text that is no number reads as 0 and
    // also fails.
    if (!(_cutSeconds > 0 && _cutSeconds <= 600)) Usage("--cut-seconds must be from 0 to 600");
    if (!(_seconds > 0 && _seconds <= 3600)) Usage("--seconds must be from 0 to 3600");
}

int ProxyRun::Bound(int type, uint16_t port) const {
    const int fd = socket(AF_INET, type | SOCK_NONBLOCK, 0);
    const int yes = 1;
    // Lets a stream port be bound again while old connections on it linger in TIME_WAIT.
    if (fd >= 0 && type == SOCK_STREAM) setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    local.sin_port = htons(port);
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
        (type == SOCK_STREAM && listen(fd, 64) != 0)) {
        std::fprintf(stderr, "%s: cannot open a socket on 127.0.0.1:%u: ", _name, port);
        std::perror(nullptr);
        std::exit(1);
    }
    return fd;
}

// With port 0 the kernel picks the port at bind, so the real one has to be asked from the socket.
uint16_t ProxyRun::LocalPort(int fd) {
    sockaddr_in local{};
    socklen_t length = sizeof local;
    getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length);
    return ntohs(local.sin_port);
}

void ProxyRun::Listening(uint16_t port) {
    _end = After(_seconds);
    std::printf("proxy on 127.0.0.1:%u\n", port);
    // Standard output to a pipe is block buffered; unflushed, a parent waiting for this line would
    // not see it.
    std::fflush(stdout);
}

bool ProxyRun::Going() const { return !stopping && Clock::now() < _end; }

// A signal during a cut restarts its time: with 5 s, signals at 0 and 3 s end the cut at 8 s.
bool ProxyRun::Cut() {
    if (cutAsked) {
        cutAsked = 0;
        _cut = true;
        _cutUntil = After(_cutSeconds);
        std::printf("cut for %g s\n", _cutSeconds);
        std::fflush(stdout);
    }
    if (_cut && Clock::now() >= _cutUntil) {
        _cut = false;
        std::printf("link back\n");
        std::fflush(stdout);
    }
    return _cut;
}
