#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Vec3.h"
#include "engine/data/FieldSet.h"

class CharacterMovement;
class Collider;
class Transform;
struct QualificationClaim;

// On a room's host: watches every player's streamed character against the host's own copy of the
// course while a race runs, and takes out of the round a client whose stream breaks the rules —
// moving faster than the movement core allows (launchers, pushers and respawns allowed for),
// passing through the course's solid geometry, reaching the finish without the checkpoints
// before it — or whose finish the host did not see. The room's qualified count is the host's:
// a finish counts only when this referee saw that character reach the finish volume.
class RoundReferee : public Component {
public:
    // The reasons, as the server counts them.
    static constexpr const char* kSpeed = "speed";
    static constexpr const char* kThroughWall = "through-wall";
    static constexpr const char* kSkippedCheckpoint = "skipped-checkpoint";
    static constexpr const char* kUnseenFinish = "unseen-finish";

    struct Verdict {
        int actor = 0;
        std::string reason;
        std::string detail;
    };
    // Every client taken out, in order.
    std::vector<Verdict> verdicts;
    // Judges every copy of a character another client drives (bots too), not only people's;
    // off a room's host it only records its verdicts. For checking the rules on honest runners.
    bool watchEveryCopy = false;

    static void Fields(FieldSet<RoundReferee>&) {}

    void Awake() override;
    void OnDestroy() override;
    void Update() override;

private:
    struct Box {
        Vec3 min, max;
        // Whether the segment a→b passes through the box (grown by `margin`).
        bool Crossed(Vec3 a, Vec3 b, float margin) const;
        float Distance(Vec3 p) const;
    };
    // What the referee knows of the course, taken when its race starts.
    struct Course {
        std::string scene;
        std::vector<Box> checkpoints;
        Box finish;
        bool hasFinish = false;
        std::vector<Vec3> spawnPoints;                // where a respawn may land
        std::vector<Ref<Transform>> flingers;         // launchers, fans and moving obstacles
        std::unordered_set<const Transform*> movers;  // the same: their colliders are no walls
        std::vector<Ref<Transform>> boosters;         // booster items on the course
    };
    // What the character's own movement core allows it.
    struct Limits {
        float hardSpeed = 0;  // never, outside a fling
        float fastSpeed = 0;  // only while boosting
        float boostSeconds = 0;
        float refillPerSecond = 0;  // of boost seconds, as the bar fills by itself
    };
    // One player's character as the referee has seen it.
    struct Track {
        int actor = 0;
        int solidLayers = 0;  // what the character collides with
        uint64_t updates = 0;
        bool have = false;
        Vec3 last;         // the newest update's position
        Vec3 windowStart;  // where the current speed window began
        double windowTime = 0;
        double flungUntil = 0;
        double fastBudget = 0;  // seconds of boost speed it may still run
        std::set<size_t> checkpointsEntered;
        std::set<const Transform*> boostersPassed;
        bool finishSeen = false;
        bool removed = false;
    };

    void TakeCourse();
    void Watch(CharacterMovement& character);
    void Sample(Track& t, Vec3 p, const Limits& limits);
    bool Respawned(Vec3 from, Vec3 to) const;
    std::string MissedCheckpoints(const Track& t) const;
    bool SkippedTheCourse(const Track& t) const;
    // Whether the move from→to passed the checkpoint: through its volume, or along under it.
    static bool Passed(const Box& checkpoint, Vec3 from, Vec3 to);
    // The solid collider of the course's still geometry the move passed through, or null.
    const Collider* ThroughWall(Vec3 from, Vec3 to, int layers) const;
    bool NearFlinger(Vec3 p) const;
    void JudgeSpeed(Track& t, Vec3 p, const Limits& limits);
    void OnClaim(QualificationClaim& claim);
    void Remove(Track& t, const char* reason, const std::string& detail);

    Course _course;
    bool _racing = false;
    std::unordered_map<int, Track> _tracks;  // by view id
    uint64_t _claimListener = 0;
};
