#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <utility>

// A timed sequence owned by a component: a C++ coroutine that waits in game time and resumes on
// the main loop. Start one with Component::StartRoutine; inside, wait with
//   co_await Wait(seconds);          // scaled game time: a time scale of 0 holds it
//   co_await NextFrame();            // after Update of the next frame
//   co_await NextPhysicsStep();      // after FixedUpdate of the next physics step
//   co_await Until([&] { ... });     // checked once a frame
//   co_await OtherRoutine();         // runs the other routine to its end first
// A routine is usually a member function of its owner. A coroutine lambda must outlive its
// routine (name it; never start one from a temporary lambda with captures), since the body reads
// its captures through the lambda object.
class Routine {
public:
    enum class WaitKind : uint8_t { None, Seconds, Frame, PhysicsStep, Until };

    struct promise_type {
        WaitKind wait = WaitKind::None;
        double until = 0;   // game time, for Seconds
        uint64_t mark = 0;  // frame or physics step count when the wait began
        std::function<bool()> condition;
        std::coroutine_handle<promise_type> parent;
        std::coroutine_handle<promise_type> child;
        std::exception_ptr error;

        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept {
                auto caller = h.promise().parent;
                if (caller) {
                    caller.promise().child = nullptr;
                    return caller;
                }
                return std::noop_coroutine();
            }
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle handle) : _handle(handle) {}
    Routine(Routine&& other) noexcept : _handle(std::exchange(other._handle, nullptr)) {}
    Routine& operator=(Routine&& other) noexcept {
        if (this != &other) {
            if (_handle) _handle.destroy();
            _handle = std::exchange(other._handle, nullptr);
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() {
        if (_handle) _handle.destroy();
    }

    Handle handle() const { return _handle; }
    bool Valid() const { return static_cast<bool>(_handle); }

    // Awaiting a routine from inside another runs it nested, at once.
    bool await_ready() const noexcept { return !_handle || _handle.done(); }
    std::coroutine_handle<> await_suspend(Handle parent) noexcept {
        parent.promise().child = _handle;
        _handle.promise().parent = parent;
        return _handle;
    }
    void await_resume() const {
        if (_handle && _handle.promise().error) std::rethrow_exception(_handle.promise().error);
    }

private:
    Handle _handle;
};

// Names a started routine so it can be stopped; 0 is no routine.
struct RoutineHandle {
    uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
    friend bool operator==(RoutineHandle, RoutineHandle) = default;
};

namespace RoutineWaits {
// Reads the current host's clock; defined in Host.cpp.
double GameTime();
uint64_t FrameCount();
uint64_t PhysicsStepCount();
}  // namespace RoutineWaits

struct Wait {
    float seconds;
    explicit Wait(float s) : seconds(s) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const {
        auto& p = h.promise();
        p.wait = Routine::WaitKind::Seconds;
        p.until = RoutineWaits::GameTime() + seconds;
    }
    void await_resume() const noexcept {}
};

struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const {
        h.promise().wait = Routine::WaitKind::Frame;
        h.promise().mark = RoutineWaits::FrameCount();
    }
    void await_resume() const noexcept {}
};

struct NextPhysicsStep {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const {
        h.promise().wait = Routine::WaitKind::PhysicsStep;
        h.promise().mark = RoutineWaits::PhysicsStepCount();
    }
    void await_resume() const noexcept {}
};

struct Until {
    std::function<bool()> condition;
    explicit Until(std::function<bool()> c) : condition(std::move(c)) {}
    bool await_ready() const { return condition(); }
    void await_suspend(Routine::Handle h) {
        h.promise().wait = Routine::WaitKind::Until;
        h.promise().condition = std::move(condition);
    }
    void await_resume() const noexcept {}
};
