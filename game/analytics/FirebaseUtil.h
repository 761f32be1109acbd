#pragma once

#include "engine/services/CloudDatabase.h"

// The cached database client, with offline persistence on: a local copy of what it has seen and
// the writes it still owes the server, kept across runs.
class FirebaseUtil {
public:
    static CloudDatabase& getDatabase();
};
