#pragma once

#include <string>

#include "engine/services/CloudValue.h"

// What one read of the cloud database found at a path.
struct DataSnapshot {
    std::string path;
    bool exists = false;  // a node is stored there (it may hold null)
    CloudValue value;     // the node's value, a whole object for a node with children
};
