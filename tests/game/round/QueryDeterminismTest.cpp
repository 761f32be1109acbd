#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "RoundFixture.h"
#include "engine/physics/Physics.h"

namespace round_test {
namespace {

// A debugging aid's worth of queries: rays and spheres around every character and across the
// course, in every pass of every frame, while obstacles turn and characters run.
class QueryEverywhere final : public Component {
public:
    int queries = 0;

    void FixedUpdate() override { Probe(); }
    void Update() override { Probe(); }
    void LateUpdate() override { Probe(); }

private:
    void Probe() {
        std::vector<Collider*> found;
        for (CharacterMovement* c : host().FindObjectsOfType<CharacterMovement>()) {
            const Vec3 at = c->transform().position();
            RaycastHit hit;
            Physics::Raycast(at + Vec3::Up() * 5, Vec3::Down(), hit, 20);
            Physics::Raycast(at + Vec3::Up(), c->transform().forward(), 8, Physics::AllLayers,
                             QueryTriggerInteraction::Collide);
            Physics::OverlapSphere(at, 2.5f, Physics::AllLayers, QueryTriggerInteraction::Collide);
            Physics::OverlapSphereNonAlloc(at + Vec3::Up(), 1, found);
            Physics::CheckSphere(at, 0.4f);
            queries += 5;
        }
        // Across the course, through whatever turns on it.
        for (int i = 0; i < 8; ++i) {
            const float x = -12.0f + 3.0f * static_cast<float>(i);
            Physics::RaycastNearest({x, 1, 20}, {0, 0, -1}, 200, Physics::AllLayers, QueryTriggerInteraction::Collide);
            ++queries;
        }
        Physics::SyncTransforms();
    }
};

// Where every character is, to the bit, twice a second, and how the round went.
class QueryDeterminism : public RoundFixture {
protected:
    std::string Race(bool withQueries) {
        Begin({.seed = 11, .scene = "Level_5_hex"});
        QueryEverywhere* probe = nullptr;
        if (withQueries) probe = &host->CreateGameObject("Probe").AddComponent<QueryEverywhere>();
        std::string report;
        char line[160];
        for (int frame = 0; frame < 60 * 40; ++frame) {
            host->Frame(kFrame);
            if (frame % 30) continue;
            for (CharacterMovement* c : host->FindObjectsOfType<CharacterMovement>()) {
                const Vec3 p = c->transform().position();
                std::snprintf(line, sizeof line, "%d %s %a %a %a\n", frame, c->gameObject().name.c_str(), p.x, p.y,
                              p.z);
                report += line;
            }
        }
        report += "state " + round->gameState + "\n";
        if (probe) {
            EXPECT_GT(probe->queries, 100000);
        }
        return report;
    }
};

TEST_F(QueryDeterminism, QueriesInEveryPassLeaveTheRaceExactlyAsItWas) {
    const std::string plain = Race(false);
    const std::string queried = Race(true);
    ASSERT_GT(plain.size(), 1000u);
    EXPECT_EQ(plain, queried);
}

}  // namespace
}  // namespace round_test
