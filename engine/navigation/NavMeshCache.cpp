#include "engine/navigation/NavMeshCache.h"

#include <cstring>

namespace {

// FNV-1a over the bytes: cheap beside a build, and a match is checked in full anyway.
uint64_t Hash(uint64_t h, const void* bytes, size_t size) {
    const auto* p = static_cast<const unsigned char*>(bytes);
    for (size_t i = 0; i < size; ++i) h = (h ^ p[i]) * 0x100000001b3ull;
    return h;
}

// Every field of the settings takes part in the key: one added must be compared here too.
static_assert(sizeof(NavMeshBuildSettings) == 6 * sizeof(float));

bool SameSettings(const NavMeshBuildSettings& a, const NavMeshBuildSettings& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

template <typename T>
bool SameBytes(const std::vector<T>& a, const std::vector<T>& b) {
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0);
}

}  // namespace

NavMeshCache& NavMeshCache::Shared() {
    static NavMeshCache cache;
    return cache;
}

Result<std::unique_ptr<NavMesh>> NavMeshCache::Get(const std::vector<Vec3>& vertices, const std::vector<int>& triangles,
                                                   const NavMeshBuildSettings& settings) {
    uint64_t key = 0xcbf29ce484222325ull;
    key = Hash(key, vertices.data(), vertices.size() * sizeof(Vec3));
    key = Hash(key, triangles.data(), triangles.size() * sizeof(int));
    key = Hash(key, &settings, sizeof settings);

    std::lock_guard<std::mutex> hold(_lock);
    for (auto it = _entries.begin(); it != _entries.end(); ++it) {
        if (it->key != key || !SameSettings(it->settings, settings) || !SameBytes(it->vertices, vertices) ||
            !SameBytes(it->triangles, triangles))
            continue;
        _entries.splice(_entries.begin(), _entries, it);
        return it->built->Share();
    }
    // Built under the lock: two hosts loading the same course at once build it once.
    auto built = NavMesh::Build(vertices, triangles, settings);
    ++_builds;
    if (!built) return built;
    std::shared_ptr<const NavMesh> kept = std::move(built).Value();
    _entries.push_front(Entry{key, vertices, triangles, settings, kept});
    while (_entries.size() > _capacity) _entries.pop_back();
    return kept->Share();
}

size_t NavMeshCache::size() const {
    std::lock_guard<std::mutex> hold(_lock);
    return _entries.size();
}

size_t NavMeshCache::builds() const {
    std::lock_guard<std::mutex> hold(_lock);
    return _builds;
}

void NavMeshCache::Clear() {
    std::lock_guard<std::mutex> hold(_lock);
    _entries.clear();
}
