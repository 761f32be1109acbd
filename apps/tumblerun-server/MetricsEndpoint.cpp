/*
 * Binds an HTTP listener on the caller's thread, then answers scrapes from a second thread with
 * the last page given to Update, both sides holding one mutex.
 */
#include "MetricsEndpoint.h"

#include <fmt/core.h>
#include <httplib.h>

MetricsEndpoint::MetricsEndpoint() : _http(std::make_unique<httplib::Server>()) {}

MetricsEndpoint::~MetricsEndpoint() {
    _http->stop();
    // When the bind fails no thread was started, so there is nothing to join.
    if (_thread.joinable()) _thread.join();
}

Result<std::unique_ptr<MetricsEndpoint>> MetricsEndpoint::Start(const std::string& bind, uint16_t port) {
    std::unique_ptr<MetricsEndpoint> endpoint(new MetricsEndpoint());
    MetricsEndpoint* self = endpoint.get();
    self->_http->Get("/metrics", [self](const httplib::Request&, httplib::Response& response) {
        std::lock_guard lock(self->_mutex);
        response.set_content(self->_page, "text/plain; version=0.0.4");
    });
    // Port 0 returns the port the system picked; a failed bind gives -1, so one test covers both.
    int bound = port == 0 ? self->_http->bind_to_any_port(bind.c_str()) : (self->_http->bind_to_port(bind.c_str(), port) ? port : -1);
    if (bound <= 0) return Error{fmt::format("--metrics-port {}: cannot listen on {}:{} (in use?)", port, bind, port)};
    self->_port = static_cast<uint16_t>(bound);
    self->_thread = std::thread([self] { self->_http->listen_after_bind(); });
    return endpoint;
}

void MetricsEndpoint::Update(std::string page) {
    std::lock_guard lock(_mutex);
    _page = std::move(page);
}
