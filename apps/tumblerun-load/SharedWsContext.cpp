/*
 * Gives every WebSocket transport it dials the same I/O context and runs their handlers on the
 * calling thread, in Service and again in Flush.
 */
#include "SharedWsContext.h"

#include <chrono>

#include <boost/asio/io_context.hpp>

#include "engine/net/transport/WsClientTransport.h"

SharedWsContext::SharedWsContext() : _io(std::make_unique<boost::asio::io_context>(1)) {}

// The connections' last handlers (each holds its connection) run or go with the context.
SharedWsContext::~SharedWsContext() = default;

std::unique_ptr<ClientTransport> SharedWsContext::Dial(const NetworkSettings& settings) {
    NetworkSettings s = settings;
    if (s.scheme.empty()) s.scheme = "ws";
    return std::make_unique<WsClientTransport>(s, *_io);
}

void SharedWsContext::Service(int milliseconds) {
    // A context that runs out of work stops, and would run no later handler until restarted.
    if (_io->stopped()) _io->restart();
    if (milliseconds > 0) _io->run_one_for(std::chrono::milliseconds(milliseconds));
    _io->poll();
}

void SharedWsContext::Flush() {
    if (_io->stopped()) _io->restart();
    _io->poll();
}
