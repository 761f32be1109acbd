/*
 * Runs the same physics course more than once in one process and compares the final positions bit
 * for bit. RunCourse builds a fresh host from a seed, turns two bars and pushes 24 bodies each
 * step, and returns where the bodies end up. One test repeats a seed and then changes it; the
 * other adds Query calls between the changes and the steps, which must leave the outcome
 * untouched.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Host.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"

namespace {

// Rays and spheres through the middle of everything, before and after the bar turns.
void Query(const std::vector<Rigidbody*>& bodies) {
    // The results are thrown away on purpose: the calls are made only for any trace they might
    // leave in the world's state.
    for (Rigidbody* b : bodies) {
        Physics::Raycast(b->position() + Vec3(0, 3, 0), Vec3::Down(), 10);
        Physics::RaycastNearest(b->position(), Vec3::Forward(), 20);
        Physics::OverlapSphere(b->position(), 1.5f);
        Physics::CheckSphere(b->position(), 0.6f);
    }
}

// A small course: a floor, two spinning bars moved by code, and capsules and balls dropped at
// positions drawn from the host's seeded random sequence, pushed every step.
std::vector<Vec3> RunCourse(uint64_t seed, int steps, bool queries = false) {
    // Each run owns its host, so its objects and its random sequence start anew and nothing is
    // carried over from the run before.
    Host host({.seed = seed});
    Host::Scope scope(host);
    host.CreateGameObject("floor").AddComponent<BoxCollider>().SetSize({30, 1, 30});
    GameObject& bar = host.CreateGameObject("bar");
    bar.AddComponent<BoxCollider>().SetSize({12, 1, 0.5f});
    bar.transform().SetPosition({0, 1, 0});
    GameObject& sweeper = host.CreateGameObject("sweeper");
    sweeper.AddComponent<BoxCollider>().SetSize({0.5f, 1, 12});
    sweeper.transform().SetPosition({3, 1, 0});
    std::vector<Rigidbody*> bodies;
    for (int i = 0; i < 24; ++i) {
        GameObject& o = host.CreateGameObject("body");
        // The braces matter: values in a braced list are evaluated from left to right, so x, y and
        // z take their draws in a fixed order. Plain function arguments would leave that order to
        // the compiler.
        o.transform().SetPosition(
            {host.random().Range(-6.0f, 6.0f), host.random().Range(2.0f, 8.0f), host.random().Range(-6.0f, 6.0f)});
        // Odd bodies are capsules and even ones spheres, so contacts of mixed shapes occur.
        if (i % 2) {
            o.AddComponent<CapsuleCollider>();
        } else {
            o.AddComponent<SphereCollider>();
        }
        bodies.push_back(&o.AddComponent<Rigidbody>());
    }
    for (int step = 0; step < steps; ++step) {
        if (queries) Query(bodies);
        // Moved in the other order from the one they were made in.
        sweeper.transform().SetRotation(Quaternion::Euler(0, -3.0f * static_cast<float>(step), 0));
        bar.transform().SetRotation(Quaternion::Euler(0, 2.0f * static_cast<float>(step), 0));
        // These queries fall after the bars were turned but before the step, so they meet
        // transforms the simulation has not stepped with yet.
        if (queries) Query(bodies);
        // The sideways push is -0.5, 0 or 0.5 by i % 3, so neighbours in the list are driven apart
        // or together while all are pushed along z.
        for (size_t i = 0; i < bodies.size(); ++i)
            bodies[i]->AddForce({0.5f * static_cast<float>(i % 3) - 0.5f, 0, 1.0f}, ForceMode::Acceleration);
        host.Frame(0.02f);
    }
    std::vector<Vec3> positions;
    for (Rigidbody* b : bodies) positions.push_back(b->position());
    return positions;
}

TEST(PhysicsDeterminism, SameSceneAndSeedGiveIdenticalPositionsAfterAThousandSteps) {
    std::vector<Vec3> first = RunCourse(42, 1000);
    std::vector<Vec3> second = RunCourse(42, 1000);
    ASSERT_EQ(first.size(), second.size());
    for (size_t i = 0; i < first.size(); ++i) {
        // Compared exactly, not with a tolerance: contacts magnify the smallest difference, so a
        // near match would already mean that the runs had parted.
        EXPECT_EQ(first[i].x, second[i].x) << i;
        EXPECT_EQ(first[i].y, second[i].y) << i;
        EXPECT_EQ(first[i].z, second[i].z) << i;
    }
    std::vector<Vec3> otherSeed = RunCourse(7, 1000);
    // Guards against a course that would pass by ignoring its seed.
    EXPECT_NE(first[0], otherSeed[0]) << "the run depends on its scene";
}

TEST(PhysicsDeterminism, QueriesBetweenStepsChangeNothingTheStepsCompute) {
    std::vector<Vec3> plain = RunCourse(42, 400);
    // Same seed and length as the plain run, so the queries are the only difference between the
    // two.
    std::vector<Vec3> queried = RunCourse(42, 400, true);
    ASSERT_EQ(plain.size(), queried.size());
    for (size_t i = 0; i < plain.size(); ++i) {
        EXPECT_EQ(plain[i].x, queried[i].x) << i;
        EXPECT_EQ(plain[i].y, queried[i].y) << i;
        EXPECT_EQ(plain[i].z, queried[i].z) << i;
    }
}

}  // namespace
