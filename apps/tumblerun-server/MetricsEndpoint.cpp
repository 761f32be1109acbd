/*
 * Answers HTTP scrapes with the latest page handed to Update, using one thread that polls the
 * listener and all open connections. Start binds the socket and creates the object, whose
 * constructor launches Serve. A connection goes through Read until its answer is filled in, then
 * is written out and closed. The page is the only data exchanged between the owner's thread and
 * Serve, and the mutex guards it; the stop flag is atomic.
 */
#include "MetricsEndpoint.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>

#include <fmt/core.h>

namespace {

using Clock = std::chrono::steady_clock;

// How often the thread looks at the stop flag and the deadlines when nothing arrives.
constexpr int kPollMs = 50;

// Reads the present flags first so that adding O_NONBLOCK does not clear the others.
void NonBlocking(int fd) { fcntl(fd, F_SETFL, fcntl(fd, F_GETFL, 0) | O_NONBLOCK); }

std::string Response(const char* status, const std::string& body, const char* type) {
    return fmt::format("HTTP/1.1 {}\r\nContent-Type: {}\r\nContent-Length: {}\r\nConnection: close\r\n\r\n{}", status,
                       type, body.size(), body);
}

}  // namespace

// An empty answer means the connection is still reading. Response never returns an empty string,
// so filling the answer in is what moves the connection on to writing.
struct MetricsEndpoint::Connection {
    int fd = -1;
    Clock::time_point deadline;
    std::string request;
    std::string answer;  // non-empty once the request is whole
    size_t sent = 0;
};

Result<std::unique_ptr<MetricsEndpoint>> MetricsEndpoint::Start(const std::string& bind, uint16_t port, Limits limits) {
    const std::string problem = fmt::format("--metrics-port {}: cannot listen on {}:{}", port, bind, port);
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE;
    addrinfo* found = nullptr;
    if (getaddrinfo(bind.c_str(), std::to_string(port).c_str(), &hints, &found) != 0 || !found)
        return Error{problem + " (not an address of this machine)"};
    const int fd = socket(found->ai_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int yes = 1;
    if (fd >= 0) setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    const bool listening = fd >= 0 && ::bind(fd, found->ai_addr, found->ai_addrlen) == 0 && listen(fd, 128) == 0;
    // Copied at once, since freeaddrinfo and close below may change errno.
    const std::string why = std::strerror(errno);
    freeaddrinfo(found);
    if (!listening) {
        if (fd >= 0) close(fd);
        return Error{problem + " (" + why + ")"};
    }
    // Asks the socket for its port instead of trusting the argument: with port 0 the system picks
    // one, and port() must report that. It is in network byte order until ntohs.
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    const uint16_t bound = address.ss_family == AF_INET6 ? reinterpret_cast<sockaddr_in6*>(&address)->sin6_port
                                                         : reinterpret_cast<sockaddr_in*>(&address)->sin_port;
    NonBlocking(fd);
    return std::unique_ptr<MetricsEndpoint>(new MetricsEndpoint(fd, ntohs(bound), limits));
}

MetricsEndpoint::MetricsEndpoint(int listener, uint16_t port, Limits limits)
    : _listener(listener), _port(port), _limits(limits), _thread([this] { Serve(); }) {}

MetricsEndpoint::~MetricsEndpoint() {
    // Serve sees the flag after at most one poll timeout. The listener is closed only after the
    // join, because the thread polls and accepts on it until then.
    _stop = true;
    if (_thread.joinable()) _thread.join();
    close(_listener);
}

void MetricsEndpoint::Update(std::string page) {
    std::lock_guard lock(_mutex);
    _page = std::move(page);
}

void MetricsEndpoint::Serve() {
    std::vector<Connection> open;
    std::vector<pollfd> polled;
    while (!_stop) {
        // Slot 0 is the listener and slot i + 1 belongs to open[i]. The pairing holds only while
        // open is unchanged, so finished connections are marked with fd -1 during the walk, and
        // erasing and accepting wait until after it.
        polled.assign(1, pollfd{_listener, POLLIN, 0});
        for (const Connection& c : open)
            polled.push_back({c.fd, static_cast<short>(c.answer.empty() ? POLLIN : POLLOUT), 0});
        // A signal may interrupt the wait; revents are still the zeros set above, so that pass
        // only checks deadlines.
        if (poll(polled.data(), polled.size(), kPollMs) < 0 && errno != EINTR) break;
        const auto now = Clock::now();
        for (size_t i = 0; i < open.size(); ++i) {
            Connection& c = open[i];
            const short ready = polled[i + 1].revents;
            bool done = now >= c.deadline || (ready & (POLLERR | POLLHUP | POLLNVAL)) != 0;
            if (!done && (ready & POLLIN)) done = !Read(c);
            if (!done && (ready & POLLOUT)) {
                // MSG_NOSIGNAL turns a write to a closed peer into an error instead of a SIGPIPE
                // that would end the process. A partial send is normal: with 4000 of 10000 bytes
                // taken, the next pass goes on from byte 4000.
                const ssize_t n = send(c.fd, c.answer.data() + c.sent, c.answer.size() - c.sent, MSG_NOSIGNAL);
                done = n < 0 ? errno != EAGAIN : (c.sent += static_cast<size_t>(n)) == c.answer.size();
            }
            if (done) {
                close(c.fd);
                c.fd = -1;
            }
        }
        std::erase_if(open, [](const Connection& c) { return c.fd < 0; });
        if (polled[0].revents & POLLIN) Accept(open);
    }
    for (const Connection& c : open) close(c.fd);
}

void MetricsEndpoint::Accept(std::vector<Connection>& open) {
    // Accepts until the non-blocking listener has no more waiting, so a burst is taken in one
    // pass.
    for (;;) {
        const int fd = accept4(_listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) return;
        // The oldest has had the longest to send its request: it makes room.
        if (open.size() >= _limits.maxConnections) {
            close(open.front().fd);
            open.erase(open.begin());
        }
        const auto timeout = std::chrono::duration_cast<Clock::duration>(
            std::chrono::duration<double>(_limits.requestSeconds));
        open.push_back({fd, Clock::now() + timeout, {}, {}, 0});
    }
}

bool MetricsEndpoint::Read(Connection& c) {
    char buffer[2048];
    const ssize_t n = recv(c.fd, buffer, sizeof buffer, 0);
    if (n == 0) return false;
    if (n < 0) return errno == EAGAIN;
    c.request.append(buffer, static_cast<size_t>(n));
    // The blank line ends the headers, and nothing after it is looked at. The size is tested only
    // while that line is absent, and after the append, so a request can exceed the limit by up to
    // one buffer.
    if (c.request.find("\r\n\r\n") != std::string::npos) c.answer = Answer(c.request);
    else if (c.request.size() > _limits.maxRequestBytes)
        c.answer = Response("431 Request Header Fields Too Large", "", "text/plain");
    return true;
}

std::string MetricsEndpoint::Answer(const std::string& request) {
    const std::string line = request.substr(0, request.find("\r\n"));
    if (line.rfind("GET ", 0) != 0) return Response("405 Method Not Allowed", "", "text/plain");
    // In "GET /metrics HTTP/1.1" the second space is at 12, so 12 - 4 = 8 characters are taken.
    // The match is exact: "/metrics?x=1" gets a 404.
    const std::string path = line.substr(4, line.find(' ', 4) - 4);
    if (path != "/metrics") return Response("404 Not Found", "", "text/plain");
    std::lock_guard lock(_mutex);
    return Response("200 OK", _page, "text/plain; version=0.0.4");
}
