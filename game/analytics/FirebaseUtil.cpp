#include "game/analytics/FirebaseUtil.h"

#include "engine/Engine.h"
#include "engine/core/HostSystem.h"
#include "engine/services/Services.h"

namespace {

// `mDatabase`: static to the game, so one per host.
struct CachedDatabase : HostSystem {
    static constexpr SystemOrder kOrder = SystemOrder::Game;
    explicit CachedDatabase(Host&) {}
    CloudDatabase* mDatabase = nullptr;
};

}  // namespace

CloudDatabase& FirebaseUtil::getDatabase() {
    CloudDatabase*& cached = Host::Current().System<CachedDatabase>().mDatabase;
    if (!cached) {
        cached = &Services::Current().cloud().database();
        // Refused once the database is in use; it then keeps the mode it started in.
        if (!cached->SetPersistenceEnabled(true))
            Debug::LogWarning("The cloud database was used before its offline persistence could be switched on");
    }
    return *cached;
}
