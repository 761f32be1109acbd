/*
 * Creates a host's store on first use, in memory unless UseFile has opened a file, and saves it on
 * destruction.
 */
#include "engine/storage/PrefsSystem.h"

#include "engine/core/Host.h"
#include "engine/storage/KeyValueStore.h"

PrefsSystem::PrefsSystem(Host& host) : _host(host) {}

PrefsSystem::~PrefsSystem() {
    if (_store) _store->Save();
}

KeyValueStore& PrefsSystem::store() {
    if (!_store) _store = KeyValueStore::OpenInMemory();
    return *_store;
}

Result<void> PrefsSystem::UseFile(const std::filesystem::path& file) {
    auto opened = KeyValueStore::Open(file);
    if (!opened) return Error{opened.ErrorMessage()};
    // Reached only after a successful open, so a failure keeps the old store; replacing it drops
    // any values held in memory.
    _store = std::move(opened.Value());
    for (const std::string& warning : _store->Warnings())
        _host.log().Write(LogLevel::Warning, warning, _host.clock().realtimeSinceStartup);
    return {};
}
