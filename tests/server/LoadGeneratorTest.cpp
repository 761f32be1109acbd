/*
 * Starts a real server process, drives it with a separate load-generator process, and reads the
 * metrics page over a plain socket while that load is running. Both ports come from lines the
 * server prints, so each wait for a line must succeed before the next step can use its address.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <optional>
#include <string>

#include "ChildProcess.h"

namespace {

// One GET of the server's metrics page over loopback; empty when it does not answer.
std::string FetchMetrics(int port) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return {};
    timeval limit{5, 0};
    // The limit applies to each recv, not to the whole page, so a server that trickles data can
    // take longer than 5 s.
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::string page;
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
        // With HTTP/1.0 and no keep-alive the server closes the connection after its reply, and
        // that close ends the read loop below.
        const std::string request = "GET /metrics HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n";
        if (send(fd, request.data(), request.size(), 0) == static_cast<ssize_t>(request.size())) {
            char buffer[4096];
            for (ssize_t n; (n = recv(fd, buffer, sizeof buffer, 0)) > 0;) page.append(buffer, static_cast<size_t>(n));
        }
    }
    close(fd);
    return page;
}

// The load generator's threads against the real server, whose metrics endpoint answers on its own
// thread meanwhile: every simulated player ends in a room, and the page counts their messages.
TEST(LoadGenerator, PlayersOnTwoThreadsFillRoomsWhileTheMetricsPageAnswers) {
    ChildProcess server({TUMBLERUN_SERVER, "--port", "0", "--bind", "127.0.0.1", "--metrics-port", "0"});
    ASSERT_TRUE(server.started());
    auto listening = server.WaitForLine("listening on 127.0.0.1:", 5000);
    ASSERT_TRUE(listening) << server.output();
    const std::string address = listening->substr(listening->find("127.0.0.1:"));
    auto metrics = server.WaitForLine("metrics on http://127.0.0.1:", 5000);
    ASSERT_TRUE(metrics) << server.output();
    const int metricsPort = std::stoi(metrics->substr(metrics->rfind(':') + 1));

    ChildProcess load({TUMBLERUN_LOAD, "--server", address, "--clients", "8", "--room-size", "4", "--seconds", "3",
                       "--ramp", "0.5", "--threads", "2"});
    // A progress line shows the load is under way, so the page is fetched before waiting for the
    // generator to exit.
    ASSERT_TRUE(load.WaitForLine("t=", 10000)) << load.output();
    const std::string page = FetchMetrics(metricsPort);
    EXPECT_NE(page.find("200 OK"), std::string::npos) << page;
    EXPECT_NE(page.find("tumblerun_messages_in_per_second"), std::string::npos) << page;

    ASSERT_EQ(load.WaitForExit(20000), 0) << load.output();
    // 8 clients at 4 to a room fill exactly 2 rooms.
    EXPECT_NE(load.output().find("summary: 8 clients, 8 in 2 rooms"), std::string::npos) << load.output();
    server.Signal(SIGTERM);
    EXPECT_EQ(server.WaitForExit(5000), 0) << server.output();
}

}  // namespace
