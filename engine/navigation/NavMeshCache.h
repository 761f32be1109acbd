#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/core/Result.h"
#include "engine/core/Vec3.h"
#include "engine/navigation/NavMesh.h"
#include "engine/navigation/NavMeshBuildSettings.h"

// Navigation surfaces already built, by what they were built from: a course's static geometry and
// settings are the same on every load, so every later load (in any host of the process) shares the
// first build and gets a path search of its own. An entry matches only the exact same triangles
// and settings, so changed content always builds anew. The least recently used go past `capacity`.
class NavMeshCache {
public:
    explicit NavMeshCache(size_t capacity = 16) : _capacity(capacity) {}

    // The one the engine's surfaces use.
    static NavMeshCache& Shared();

    // As NavMesh::Build, building only what is not kept already. Failures are not kept.
    Result<std::unique_ptr<NavMesh>> Get(const std::vector<Vec3>& vertices, const std::vector<int>& triangles,
                                         const NavMeshBuildSettings& settings);

    size_t size() const;
    size_t builds() const;  // how many Get had to build
    void Clear();

private:
    struct Entry {
        uint64_t key;
        std::vector<Vec3> vertices;
        std::vector<int> triangles;
        NavMeshBuildSettings settings;
        std::shared_ptr<const NavMesh> built;
    };

    mutable std::mutex _lock;
    std::list<Entry> _entries;  // most recently used first
    size_t _capacity;
    size_t _builds = 0;
};
