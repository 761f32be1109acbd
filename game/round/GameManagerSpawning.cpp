/*
 * Hands out the course's spawn points and creates characters on them, by direct instantiation
 * offline and through RoundRoom as networked objects online. RandomFreeIndex picks a point, the
 * character is placed there, and TakeFreeSpawnPoint uses the point up. Offline that removes it at
 * once; online it only asks the room, and RemoveReservedSpawnPoint takes it out when the
 * reservation is applied. The free list shrinks as points go, so reservations carry a point's
 * number in the untouched authored list instead of its current index.
 */
#include "game/round/GameManager.h"

#include <algorithm>

#include <fmt/core.h>

#include "engine/net/client/NetworkClient.h"
#include "game/characters/BotMovement.h"
#include "game/characters/Player.h"
#include "game/round/RoundRoom.h"

// The round controller's spawning: the local player, the bots and the course's spawn points, which
// the clients of a room take in the order the server gives.

namespace {
const Quaternion kFacingDownTheCourse = Quaternion::Euler(0, 180, 0);
}  // namespace

void GameManager::SpawnBots(int playerCount) {
    const bool offline = IsOffline();
    RoundRoom* sync = offline ? nullptr : RoundRoom::Find();
    if (!offline && (!sync || !NetworkClient::Current().IsMasterClient())) {
        // A room's bots are the room's objects: only its master client makes them.
        Debug::LogWarning("SpawnBots: only the room's master client makes its bots");
        return;
    }
    if (!botTemplate) {
        Debug::LogError("The bot template reference is missing");
        return;
    }
    // Characters already present count towards the start count: with a start count of 20 and
    // playerCount 1, count runs from 1 to 19 and 19 bots are made.
    for (int count = playerCount; count < GetMaxQualified(); ++count) {
        const int index = RandomFreeIndex();
        if (index < 0) {
            Debug::LogError(fmt::format("SpawnBots: no free spawn point is left for bot {}", count));
            return;
        }
        const Ref<Transform>& point = freeSpawnPoints[static_cast<size_t>(index)];
        const Vec3 at = point ? point->position() : transform().position();
        GameObject* made = offline ? Instantiate(botTemplate, at, kFacingDownTheCourse)
                                   : sync->SpawnAPUNObject(at, botTemplate.name, true);
        // The point is taken only once the bot exists, so a failed creation leaves it free and
        // ends the filling.
        if (!made) return;
        SetPace(*made);
        TakeFreeSpawnPoint(index);
    }
}

// Multiplies the speeds in place, so it must run once per bot: at botPace 0.5 a speed of 10
// becomes 5, and a second call would make it 2.5.
void GameManager::SetPace(GameObject& bot) const {
    auto* movement = bot.GetComponent<BotMovement>();
    if (!movement || botPace == 1) return;
    movement->SpeedOnGround *= botPace;
    movement->SpeedWhileJump *= botPace;
    movement->SpeedWhileGliderIsActive *= botPace;
    movement->BoostSpeed *= botPace;
}

// Does nothing when this client already has a character. Offline both arguments are ignored and a
// random free point is used; online, spawnAtPosition means the caller has chosen the place, so no
// point is picked or reserved here.
void GameManager::SpawnAPlayer(bool spawnAtPosition, Vec3 position) {
    if (localPlayer || FindLocalPlayer()) return;
    if (!playerTemplate) {
        Debug::LogError("The player template reference is missing");
        return;
    }
    if (IsOffline()) {
        // Bots were placed first, so the point stays free.
        const int index = RandomFreeIndex();
        Vec3 at = transform().position();
        if (index >= 0 && freeSpawnPoints[static_cast<size_t>(index)])
            at = freeSpawnPoints[static_cast<size_t>(index)]->position();
        else Debug::LogError("SpawnAPlayer: no free spawn point is left; the player starts at the GameManager");
        GameObject* made = Instantiate(playerTemplate, at, kFacingDownTheCourse);
        if (made) localPlayer = made->GetComponent<Player>();
        return;
    }
    RoundRoom* sync = RoundRoom::Find();
    if (!sync) {
        Debug::LogError("SpawnAPlayer: there is no GameManagerPUN to create the character through");
        return;
    }
    // Online the character is a networked object owned by this client.
    Vec3 at = position;
    if (!spawnAtPosition) {
        const int index = RandomFreeIndex();
        if (index < 0) {
            Debug::LogError("SpawnAPlayer: no free spawn point is left");
            return;
        }
        if (freeSpawnPoints[static_cast<size_t>(index)]) at = freeSpawnPoints[static_cast<size_t>(index)]->position();
        TakeFreeSpawnPoint(index);
    }
    Debug::Log(
        fmt::format("Spawning the player in {} at ({}, {}, {})", SceneManager::GetActiveSceneName(), at.x, at.y, at.z));
    GameObject* made = sync->SpawnAPUNObject(at, playerTemplate.name, false);
    if (made) localPlayer = made->GetComponent<Player>();
}

Vec3 GameManager::GetFreeSpawnPosition(bool reserveSpawnPoint) {
    const int index = RandomFreeIndex();
    if (index < 0) {
        Debug::LogWarning("GetFreeSpawnPosition: no free spawn point is left");
        return transform().position();
    }
    const Ref<Transform>& point = freeSpawnPoints[static_cast<size_t>(index)];
    // Copied out before the point is taken: offline the removal shifts the list that the reference
    // above looks into.
    const Vec3 at = point ? point->position() : transform().position();
    if (reserveSpawnPoint) TakeFreeSpawnPoint(index);
    return at;
}

int GameManager::RandomFreeIndex() {
    if (_pendingReservations.empty()) {
        if (freeSpawnPoints.empty()) return -1;
        return Random::Range(0, static_cast<int>(freeSpawnPoints.size()));
    }
    // Holds indices of the free list, not point numbers. With points 0, 2 and 3 still free and
    // number 2 pending, the indices 0 and 2 are open.
    std::vector<int> open;
    for (int i = 0; i < static_cast<int>(freeSpawnPoints.size()); ++i)
        if (std::find(_pendingReservations.begin(), _pendingReservations.end(), SpawnPointNumber(i)) ==
            _pendingReservations.end())
            open.push_back(i);
    if (open.empty()) return -1;
    return open[static_cast<size_t>(Random::Range(0, static_cast<int>(open.size())))];
}

// Comparing sizes is enough because each pending number stands for a different point that is still
// in the free list; both entries go together in RemoveReservedSpawnPoint.
bool GameManager::HasFreeSpawnPoint() const { return freeSpawnPoints.size() > _pendingReservations.size(); }

// Matches by object identity, since an index in the free list stops equalling the number once an
// earlier point is gone. Gives -1 for a point that isn't in the authored list, or while that list
// is still empty.
int GameManager::SpawnPointNumber(int freeIndex) const {
    const Transform* point = freeSpawnPoints[static_cast<size_t>(freeIndex)].Get();
    for (size_t n = 0; n < _authoredSpawnPoints.size(); ++n)
        if (_authoredSpawnPoints[n].Get() == point) return static_cast<int>(n);
    return -1;
}

void GameManager::TakeFreeSpawnPoint(int freeIndex) {
    RoundRoom* sync = IsOffline() ? nullptr : RoundRoom::Find();
    const int number = SpawnPointNumber(freeIndex);
    // Without a room, or without a number the other clients would understand, the point can only
    // be removed locally.
    if (!sync || number < 0) {
        RemoveAFreeSpawnPoint(freeIndex);
        return;
    }
    // Taken here when the room's order brings it back, like everywhere else; not picked again meanwhile.
    _pendingReservations.push_back(number);
    sync->ReserveASpawnPoint(number);
}

void GameManager::RemoveAFreeSpawnPoint(int index) {
    if (index < 0 || index >= static_cast<int>(freeSpawnPoints.size())) return;
    freeSpawnPoints.erase(freeSpawnPoints.begin() + index);
}

void GameManager::RemoveReservedSpawnPoint(int number, int byActor) {
    // The authored list must be copied before the first removal, because freeSpawnPoints is
    // spawnPoints itself and the erase below would shift the numbers.
    if (_authoredSpawnPoints.empty()) _authoredSpawnPoints = spawnPoints;
    if (_takenBy.size() != _authoredSpawnPoints.size()) _takenBy.assign(_authoredSpawnPoints.size(), -1);
    // Cleared whichever client's reservation arrived: the point is gone for everyone, so this
    // client need not hold it back any longer.
    auto pending = std::find(_pendingReservations.begin(), _pendingReservations.end(), number);
    if (pending != _pendingReservations.end()) _pendingReservations.erase(pending);
    // A number outside the course's list, or a point already taken, changes nothing.
    if (number < 0 || number >= static_cast<int>(_authoredSpawnPoints.size())) return;
    // The first actor keeps the point: if actors 2 and 3 both reserve number 5, in that order, the
    // entry stays 2, and ReservedBy reports 2 on every client that applies the same order.
    if (_takenBy[static_cast<size_t>(number)] < 0) _takenBy[static_cast<size_t>(number)] = byActor;
    const Transform* point = _authoredSpawnPoints[static_cast<size_t>(number)].Get();
    auto it = std::find_if(freeSpawnPoints.begin(), freeSpawnPoints.end(),
                           [&](const Ref<Transform>& free) { return free.Get() == point; });
    if (it != freeSpawnPoints.end()) freeSpawnPoints.erase(it);
}

// The -1 covers both a position that matches no point and a point nobody has reserved. Both sizes
// bound the loop because _takenBy is filled only when a reservation is applied.
int GameManager::ReservedBy(Vec3 position) const {
    constexpr float kSamePoint = 0.01f;
    for (size_t n = 0; n < _authoredSpawnPoints.size() && n < _takenBy.size(); ++n)
        if (_authoredSpawnPoints[n] && (_authoredSpawnPoints[n]->position() - position).Magnitude() <= kSamePoint)
            return _takenBy[n];
    return -1;
}

bool GameManager::IsSpawnPosition(Vec3 position) const {
    constexpr float kNear = 0.5f;
    // The authored list is preferred so that a point already taken still counts as a spawn
    // position.
    const std::vector<Ref<Transform>>& points = _authoredSpawnPoints.empty() ? spawnPoints : _authoredSpawnPoints;
    for (const Ref<Transform>& point : points)
        if (point && (point->position() - position).Magnitude() <= kNear) return true;
    return false;
}

int GameManager::PeopleInRound() const {
    if (IsOffline()) return 1;
    const NetRoom* room = NetworkClient::Current().CurrentRoom();
    return room ? room->PlayerCount() : 1;
}

Player* GameManager::FindLocalPlayer() const {
    for (Player* player : FindObjectsOfType<Player>())
        if (player->isMinePlayer) return player;
    return nullptr;
}
