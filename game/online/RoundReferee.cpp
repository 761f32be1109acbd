#include "game/online/RoundReferee.h"

#include <algorithm>
#include <cmath>

#include <fmt/core.h>

#include "engine/Engine.h"
#include "engine/net/client/NetworkClient.h"
#include "engine/net/client/NetworkView.h"
#include "engine/net/views/NetworkTransformView.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "game/characters/Checkpoint.h"
#include "game/characters/Player.h"
#include "game/characters/PowerBooster.h"
#include "game/flow/GameEvents.h"
#include "game/level/BallFeature.h"
#include "game/level/Bounce.h"
#include "game/level/Cheeze.h"
#include "game/level/CommonObstacleActions.h"
#include "game/level/DOT_Movement.h"
#include "game/level/DOT_Rotate.h"
#include "game/level/Fan.h"
#include "game/level/Finish.h"
#include "game/level/HexCookie.h"
#include "game/level/HexHalf.h"
#include "game/level/MovingObstacle.h"
#include "game/level/ObjectSpawning.h"
#include "game/level/Ramp.h"
#include "game/level/Slider.h"
#include "game/level/Swing.h"
#include "game/online/GameManagerPUN.h"
#include "game/round/GameManager.h"

namespace {

// Allowances: a stream runs a little ahead and behind, and the host's clock sees it arrive in
// bursts, so speeds are taken over half a second and given a margin.
constexpr double kWindowSeconds = 0.5;
constexpr float kSpeedMargin = 1.3f;
constexpr float kJump = 4;             // farther than one update runs: a respawn or a teleport
constexpr float kRespawnReach = 2.5f;  // of a checkpoint's spawn point
constexpr float kFlingReach = 6;       // of a launcher, fan or moving obstacle
constexpr double kFlingSeconds = 3;
constexpr float kBoosterReach = 2.5f;
constexpr float kFinishReach = 3;
constexpr float kStartReach = 3;         // the last update before a finish may fall short of it
constexpr float kVolumeMargin = 1;       // a volume's edge, for a character's width and the sampling
constexpr float kBodyHeight = 1;         // the segment tested against walls runs at the body's middle
constexpr float kSlackBoostSeconds = 3;  // bursts a bump, a slope or the stream's timing give

float Horizontal(Vec3 v) { return std::sqrt(v.x * v.x + v.z * v.z); }

std::string PlainText(std::string_view reason) {
    const std::string start = "You were taken out of the round: ";
    if (reason == RoundReferee::kSpeed) return start + "your character moved faster than the game allows";
    if (reason == RoundReferee::kThroughWall) return start + "your character passed through the course's walls";
    if (reason == RoundReferee::kSkippedCheckpoint)
        return start + "your character reached the finish without passing the course's checkpoints";
    return start + "the room's host did not see your character reach the finish";
}

template <typename T>
void AddTransforms(std::vector<Ref<Transform>>& out) {
    for (T* c : Component::FindObjectsOfType<T>()) out.emplace_back(&c->transform());
}

}  // namespace

// --- volumes

bool RoundReferee::Box::Crossed(Vec3 a, Vec3 b, float margin) const {
    // The slab test on the grown box.
    const Vec3 lo = min - Vec3{margin, margin, margin}, hi = max + Vec3{margin, margin, margin};
    float t0 = 0, t1 = 1;
    const float from[3] = {a.x, a.y, a.z}, to[3] = {b.x, b.y, b.z}, l[3] = {lo.x, lo.y, lo.z},
                h[3] = {hi.x, hi.y, hi.z};
    for (int i = 0; i < 3; ++i) {
        const float d = to[i] - from[i];
        if (std::fabs(d) < 1e-6f) {
            if (from[i] < l[i] || from[i] > h[i]) return false;
            continue;
        }
        float ta = (l[i] - from[i]) / d, tb = (h[i] - from[i]) / d;
        if (ta > tb) std::swap(ta, tb);
        t0 = std::max(t0, ta);
        t1 = std::min(t1, tb);
        if (t0 > t1) return false;
    }
    return true;
}

float RoundReferee::Box::Distance(Vec3 p) const {
    const Vec3 c{std::clamp(p.x, min.x, max.x), std::clamp(p.y, min.y, max.y), std::clamp(p.z, min.z, max.z)};
    return (p - c).Magnitude();
}

namespace {

// The world box around a volume's box collider (its corners, so a turned box is covered too);
// around its object when it has none.
template <typename Box>
Box VolumeOf(const GameObject& object) {
    const Transform& t = object.transform();
    Box box{t.position() - Vec3{2, 2, 2}, t.position() + Vec3{2, 2, 2}};
    const auto* collider = object.GetComponent<BoxCollider>();
    if (!collider) return box;
    const Vec3 half = collider->size() * 0.5f;
    bool first = true;
    for (int corner = 0; corner < 8; ++corner) {
        const Vec3 local = collider->center() + Vec3{corner & 1 ? half.x : -half.x, corner & 2 ? half.y : -half.y,
                                                     corner & 4 ? half.z : -half.z};
        const Vec3 w = t.TransformPoint(local);
        if (first) box.min = box.max = w, first = false;
        box.min = {std::min(box.min.x, w.x), std::min(box.min.y, w.y), std::min(box.min.z, w.z)};
        box.max = {std::max(box.max.x, w.x), std::max(box.max.y, w.y), std::max(box.max.z, w.z)};
    }
    return box;
}

}  // namespace

// --- the round

void RoundReferee::Awake() {
    _claimListener = GameEvents::Current().qualificationClaimed.Add([this](QualificationClaim& c) { OnClaim(c); });
}

void RoundReferee::OnDestroy() { GameEvents::Current().qualificationClaimed.Remove(_claimListener); }

void RoundReferee::TakeCourse() {
    _course = Course{};
    _course.scene = SceneManager::GetActiveSceneName();
    if (Finish* finish = FindObjectOfType<Finish>()) {
        _course.finish = VolumeOf<Box>(finish->gameObject());
        _course.hasFinish = true;
    }
    for (Checkpoint* c : FindObjectsOfType<Checkpoint>()) {
        _course.checkpoints.push_back(VolumeOf<Box>(c->gameObject()));
        for (Transform* child : c->transform().children()) _course.spawnPoints.push_back(child->position());
    }
    AddTransforms<Bounce>(_course.flingers);
    AddTransforms<Fan>(_course.flingers);
    AddTransforms<Swing>(_course.flingers);
    AddTransforms<MovingObstacle>(_course.flingers);
    AddTransforms<DOT_Movement>(_course.flingers);
    AddTransforms<DOT_Rotate>(_course.flingers);
    AddTransforms<BallFeature>(_course.flingers);
    AddTransforms<CommonObstacleActions>(_course.flingers);
    // Floors that fall, tip or slide are no walls either: a player's device may have them gone or
    // moved when the host still shows them.
    std::vector<Ref<Transform>> movers = _course.flingers;
    AddTransforms<HexCookie>(movers);
    AddTransforms<HexHalf>(movers);
    AddTransforms<Cheeze>(movers);
    AddTransforms<SlidersNotUI::Slider>(movers);
    AddTransforms<Ramp>(movers);
    AddTransforms<ObjectSpawning>(movers);
    for (const Ref<Transform>& m : movers) _course.movers.insert(m.Get());
    AddTransforms<PowerBooster>(_course.boosters);
    _tracks.clear();
}

void RoundReferee::Update() {
    GameManager* round = FindObjectOfType<GameManager>();
    const bool racing = round && round->gameState == round->GameInProgress &&
                        (NetworkClient::Current().IsRoomHost() || watchEveryCopy);
    if (racing && (!_racing || _course.scene != SceneManager::GetActiveSceneName())) TakeCourse();
    _racing = racing;
    if (!racing) return;
    for (CharacterMovement* character : FindObjectsOfType<CharacterMovement>())
        if (watchEveryCopy || dynamic_cast<Player*>(character)) Watch(*character);
}

void RoundReferee::Watch(CharacterMovement& character) {
    auto* view = character.GetComponent<NetworkView>();
    auto* stream = character.GetComponent<NetworkTransformView>();
    if (!view || !stream || view->IsMine()) return;
    Track& t = _tracks[view->viewID];
    if (t.removed || stream->updatesTaken() == t.updates) return;
    t.updates = stream->updatesTaken();
    t.actor = view->ownerActorNr;
    if (t.solidLayers == 0) {
        const int layer = character.gameObject().layer();
        for (int other = 0; other < 32; ++other)
            if (!Physics::GetIgnoreLayerCollision(layer, other)) t.solidLayers |= 1 << other;
        t.solidLayers &= Physics::DefaultRaycastLayers;
    }
    const Limits limits{character.BoostSpeed * kSpeedMargin, character.SpeedOnGround * kSpeedMargin,
                        character.BoosterDuration,
                        character.BoosterDuration / std::max(1.0f, character.timeToFullBoosterBar)};
    Sample(t, stream->newestPosition(), limits);
}

void RoundReferee::Sample(Track& t, Vec3 p, const Limits& limits) {
    const double now = Time::time();
    if (!t.have) {
        t.have = true;
        t.last = t.windowStart = p;
        t.windowTime = now;
        // The bar starts empty: a boost needs a booster item or the bar's own slow filling.
        t.fastBudget = kSlackBoostSeconds;
        // The start's checkpoint is around where the race began (its spawn points may stand at its edge).
        for (size_t i = 0; i < _course.checkpoints.size(); ++i)
            if (_course.checkpoints[i].Distance(p) <= kStartReach) t.checkpointsEntered.insert(i);
        return;
    }
    const Vec3 from = t.last;
    t.last = p;
    if ((p - from).Magnitude() > kJump && Respawned(from, p)) {
        t.windowStart = p;
        t.windowTime = now;
        return;
    }
    if (const Collider* wall = ThroughWall(from, p, t.solidLayers))
        return Remove(t, kThroughWall,
                      fmt::format("through {} from ({:.1f}, {:.1f}, {:.1f}) to ({:.1f}, {:.1f}, {:.1f})",
                                  wall->gameObject().name, from.x, from.y, from.z, p.x, p.y, p.z));
    for (size_t i = 0; i < _course.checkpoints.size(); ++i)
        if (Passed(_course.checkpoints[i], from, p)) t.checkpointsEntered.insert(i);
    for (const Ref<Transform>& booster : _course.boosters)
        if (booster && (booster->position() - p).Magnitude() < kBoosterReach &&
            t.boostersPassed.insert(booster.Get()).second)
            t.fastBudget += limits.boostSeconds;
    JudgeSpeed(t, p, limits);
    if (t.removed || !_course.hasFinish || t.finishSeen) return;
    if (_course.finish.Crossed(from, p, kVolumeMargin)) {
        if (SkippedTheCourse(t)) return Remove(t, kSkippedCheckpoint, MissedCheckpoints(t));
        t.finishSeen = true;
    }
}

bool RoundReferee::SkippedTheCourse(const Track& t) const {
    // Some courses' checkpoints stand off the way an honest runner may take (or fall past): a
    // finish is refused for the checkpoints only when most of them were never passed.
    return t.checkpointsEntered.size() * 2 < _course.checkpoints.size();
}

bool RoundReferee::Passed(const Box& checkpoint, Vec3 from, Vec3 to) {
    if (checkpoint.Crossed(from, to, kVolumeMargin)) return true;
    // Running on under it counts too: courses whose floors give way drop their runners below the
    // stretch a checkpoint guards. A jump (a teleport) passes nothing.
    if ((to - from).Magnitude() > kJump) return false;
    const float lowZ = std::min(from.z, to.z), highZ = std::max(from.z, to.z);
    return highZ >= checkpoint.min.z - kVolumeMargin && lowZ <= checkpoint.max.z + kVolumeMargin &&
           std::min(from.y, to.y) <= checkpoint.max.y + kVolumeMargin;
}

std::string RoundReferee::MissedCheckpoints(const Track& t) const {
    std::string missed;
    for (size_t i = 0; i < _course.checkpoints.size(); ++i)
        if (!t.checkpointsEntered.contains(i))
            missed += fmt::format("{}z {:.0f} to {:.0f}", missed.empty() ? "" : ", ", _course.checkpoints[i].min.z,
                                  _course.checkpoints[i].max.z);
    return fmt::format("{} of {} checkpoints passed; not the one at {}", t.checkpointsEntered.size(),
                       _course.checkpoints.size(), missed);
}

bool RoundReferee::Respawned(Vec3, Vec3 to) const {
    return std::any_of(_course.spawnPoints.begin(), _course.spawnPoints.end(),
                       [&](Vec3 s) { return (s - to).Magnitude() < kRespawnReach; });
}

const Collider* RoundReferee::ThroughWall(Vec3 from, Vec3 to, int layers) const {
    const Vec3 a = from + Vec3{0, kBodyHeight, 0}, b = to + Vec3{0, kBodyHeight, 0};
    const float length = (b - a).Magnitude();
    if (length < 0.05f) return nullptr;
    RaycastHit hit;
    if (!Physics::Raycast(a, (b - a) * (1 / length), hit, length, layers, QueryTriggerInteraction::Ignore))
        return nullptr;
    // Only the course's own still geometry: moving obstacles (here and on the player's device at
    // other moments) and other characters push through.
    if (hit.rigidbody() != nullptr) return nullptr;
    for (const Transform* t = &hit.collider->transform(); t; t = t->parent())
        if (_course.movers.contains(t)) return nullptr;
    return hit.collider;
}

bool RoundReferee::NearFlinger(Vec3 p) const {
    return std::any_of(_course.flingers.begin(), _course.flingers.end(),
                       [&](const Ref<Transform>& f) { return f && (f->position() - p).Magnitude() < kFlingReach; });
}

void RoundReferee::JudgeSpeed(Track& t, Vec3 p, const Limits& limits) {
    const double now = Time::time();
    const double seconds = now - t.windowTime;
    if (seconds < kWindowSeconds) return;
    const float speed = Horizontal(p - t.windowStart) / static_cast<float>(seconds);
    if (NearFlinger(p) || NearFlinger(t.windowStart)) t.flungUntil = now + kFlingSeconds;
    const bool flung = now < t.flungUntil;
    t.fastBudget = std::min(t.fastBudget + limits.refillPerSecond * seconds,
                            2.0 * (limits.boostSeconds + kSlackBoostSeconds));
    // A fling is short: running on fast past a launcher or an obstacle still spends.
    if (speed > limits.fastSpeed) t.fastBudget -= seconds;
    t.windowStart = p;
    t.windowTime = now;
    if (!flung && speed > limits.hardSpeed)
        return Remove(t, kSpeed,
                      fmt::format("{:.1f} m/s over {:.2f} s, the limit {:.1f}", speed, seconds, limits.hardSpeed));
    if (t.fastBudget < 0)
        Remove(t, kSpeed, fmt::format("ran faster than {:.1f} m/s for longer than its boosts allow", limits.fastSpeed));
}

// --- claims and removals

void RoundReferee::OnClaim(QualificationClaim& claim) {
    if (!enabled()) return;
    auto* character = claim.character ? claim.character->GetComponent<CharacterMovement>() : nullptr;
    auto* view = claim.character ? claim.character->GetComponent<NetworkView>() : nullptr;
    if (!character || !view) return;
    // The newest update first: a finish and the update that shows it may come in one frame.
    if (_racing) Watch(*character);
    Track& t = _tracks[view->viewID];
    t.actor = view->ownerActorNr;
    if (t.removed) {
        claim.refused = true;
        return;
    }
    if (t.finishSeen) return;
    // The last update before the finish may fall just short of it.
    if (t.have && _course.hasFinish && _course.finish.Distance(t.last) <= kFinishReach && !SkippedTheCourse(t)) {
        t.finishSeen = true;
        return;
    }
    claim.refused = true;
    Remove(t, kUnseenFinish,
           t.have ? fmt::format("last seen {:.1f} m from the finish", _course.finish.Distance(t.last))
                  : std::string("never seen running"));
}

void RoundReferee::Remove(Track& t, const char* reason, const std::string& detail) {
    if (t.removed) return;
    t.removed = true;
    NetworkClient& client = NetworkClient::Current();
    const NetPerson* person = client.CurrentRoom() ? client.CurrentRoom()->Find(t.actor) : nullptr;
    Debug::LogWarning(fmt::format("RoundReferee: actor {} ({}) taken out of the round: {}: {}", t.actor,
                                  person ? person->nickName : std::string("?"), reason, detail));
    verdicts.push_back({t.actor, reason, detail});
    if (!client.IsRoomHost()) return;
    client.RemovePlayer(t.actor, reason, PlainText(reason));
    // Those who counted the refused finish take the host's count.
    if (GameManager* round = FindObjectOfType<GameManager>())
        if (Com::Kelvaroth7::Wobbleon::GameManagerPUN::Instance)
            Com::Kelvaroth7::Wobbleon::GameManagerPUN::Instance->Qualified(round->qualified);
}
