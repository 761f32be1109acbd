/*
 * Steps a private Host by frames and seconds to check when routines and tasks resume, end or are
 * dropped. A routine is tied to the component that starts it and ends when that owner is
 * deactivated or destroyed, while a task runs on without an owner until its host goes. Both run at
 * once up to their first wait, and after that only the host's frames move them on.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Engine.h"

namespace {

class Owner : public Component {};

// Coroutine lambdas are named, never temporaries: a routine's body reads its captures through the
// lambda object, which must outlive the routine.
class Routines : public ::testing::Test {
protected:
    // The order of these members matters: the scope needs the host, and makes it the current one
    // for static calls such as Time::SetTimeScale.
    Host host;
    Host::Scope scope{host};
    Owner& owner = host.CreateGameObject("owner").AddComponent<Owner>();
};

TEST_F(Routines, WaitInGameTimeHoldsWhileTimeScaleIsZeroButTaskDelayRuns) {
    bool routineDone = false;
    bool taskDone = false;
    auto routine = [&]() -> Routine {
        co_await Wait(2);
        routineDone = true;
    };
    auto task = [&]() -> Task {
        co_await Delay(2000);
        taskDone = true;
    };
    owner.StartRoutine(routine());
    task();
    Time::SetTimeScale(0);
    host.Run(3);
    EXPECT_FALSE(routineDone);
    EXPECT_TRUE(taskDone);
    Time::SetTimeScale(1);
    // Had the 3 paused seconds counted, the routine would be done already. 1.9 seconds fall short
    // of its 2, and the next 0.2 pass them.
    host.Run(1.9f);
    EXPECT_FALSE(routineDone);
    host.Run(0.2f);
    EXPECT_TRUE(routineDone);
}

TEST_F(Routines, RunsAtOnceUpToFirstWaitAndResumesAfterUpdate) {
    std::vector<std::string> steps;
    auto routine = [&]() -> Routine {
        steps.push_back("begin");
        co_await NextFrame();
        steps.push_back("frame " + std::to_string(Time::frameCount()));
        co_await NextPhysicsStep();
        steps.push_back(Host::Current().clock().inFixedStep ? "in step" : "outside step");
    };
    owner.StartRoutine(routine());
    EXPECT_EQ(steps, (std::vector<std::string>{"begin"}));
    host.Frame(0.01f);  // no physics step due in this frame
    host.Frame(0.01f);
    host.Frame(0.01f);
    EXPECT_EQ(steps, (std::vector<std::string>{"begin", "frame 1", "in step"}));
}

TEST_F(Routines, NestedRoutineRunsToItsEndFirstAndUntilWaitsForACondition) {
    std::vector<int> order;
    bool open = false;
    auto inner = [&]() -> Routine {
        order.push_back(1);
        co_await Wait(0.5f);
        order.push_back(2);
    };
    auto outer = [&]() -> Routine {
        co_await inner();
        order.push_back(3);
        // The condition is tested again as frames go by; it reads open by reference, so setting
        // the flag below is enough.
        co_await Until([&] { return open; });
        order.push_back(4);
    };
    owner.StartRoutine(outer());
    host.Run(1);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
    open = true;
    host.Frame(0.02f);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4}));
}

TEST_F(Routines, StopByHandleAndByDestroyingTheOwner) {
    int a = 0, b = 0;
    auto ticker = [](int& n) -> Routine {
        for (;;) {
            ++n;
            co_await NextFrame();
        }
    };
    RoutineHandle ha = owner.StartRoutine(ticker(a));
    owner.StartRoutine(ticker(b));
    host.Frames(2);
    owner.StopRoutine(ha);
    host.Frames(2);
    // One run at the start and one for each of two frames makes 3; b also ran in the two frames
    // after the stop, making 5.
    EXPECT_EQ(a, 3);
    EXPECT_EQ(b, 5);
    Component::Destroy(owner.gameObject());
    host.Frames(2);
    EXPECT_EQ(b, 6);  // the frame of the Destroy call still ran it
}

TEST_F(Routines, RoutineThatDeactivatesItsOwnObjectEndsCleanly) {
    int after = 0;
    auto routine = [&]() -> Routine {
        co_await NextFrame();
        // The routine is still executing while its owner goes inactive, so its frame must survive
        // until the next co_await, where it ends.
        owner.gameObject().SetActive(false);
        co_await NextFrame();
        ++after;
    };
    owner.StartRoutine(routine());
    host.Frames(3);
    EXPECT_EQ(after, 0);
}

TEST_F(Routines, TaskAwaitsAnotherAndChecksRefsAfterWaiting) {
    Ref<Owner> target = owner;
    std::vector<std::string> seen;
    auto child = [&]() -> Task {
        co_await Delay(500);
        seen.push_back("child");
    };
    auto parent = [&]() -> Task {
        co_await child();
        seen.push_back(target ? "alive" : "gone");
    };
    parent();
    Component::Destroy(owner.gameObject());
    host.Run(1);
    EXPECT_EQ(seen, (std::vector<std::string>{"child", "gone"}));
}

TEST_F(Routines, FailingRoutineIsLoggedAndStopped) {
    // A temporary lambda works here only because it captures nothing. Throwing after a wait makes
    // the error surface inside a host frame, not in StartRoutine.
    owner.StartRoutine([]() -> Routine {
        co_await NextFrame();
        throw std::runtime_error("boom");
    }());
    host.Frames(2);
    EXPECT_TRUE(host.log().Contains("boom"));
}

TEST_F(Routines, PendingTasksAndRoutinesDieWithTheirHost) {
    auto other = std::make_unique<Host>();
    int resumed = 0;
    {
        Host::Scope s(*other);
        auto& o = other->CreateGameObject().AddComponent<Owner>();
        // Both lambdas die at the end of this block while their frames are still suspended, so
        // resuming either later would read a dead object.
        auto routine = [&]() -> Routine {
            co_await Wait(10);
            ++resumed;
        };
        auto task = [&]() -> Task {
            co_await Delay(10000);
            ++resumed;
        };
        o.StartRoutine(routine());
        task();
    }
    other.reset();  // must free both frames without resuming them (ASan checks the freeing)
    EXPECT_EQ(resumed, 0);
}

}  // namespace
