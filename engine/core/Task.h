#pragma once

#include <coroutine>
#include <exception>
#include <memory>

class Host;

// An asynchronous operation on the main loop that waits in real (unscaled) time:
//   Task CountDown() { co_await Delay(4000); ... }
// It starts running when called, up to its first wait, and continues on the main loop after
// the frame's routines. A task is not tied to a component, so after every wait it must check
// the Refs it uses: a task that is a component's member takes `Ref self = this;` before its first
// wait and returns if `!self` after it. Dropping the returned Task leaves it running; awaiting it
// waits for its end. Pending tasks are dropped, unresumed, when their host goes.
class Task {
public:
    struct State {
        bool done = false;
        std::coroutine_handle<> continuation;
        std::exception_ptr error;
    };

    struct promise_type {
        std::shared_ptr<State> state = std::make_shared<State>();
        Host* host = nullptr;  // the host that was current when the task began

        promise_type();
        ~promise_type();
        Task get_return_object() { return Task(state); }
        std::suspend_never initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept;
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { state->error = std::current_exception(); }
    };

    Task() = default;
    bool IsDone() const { return !_state || _state->done; }

    bool await_ready() const noexcept { return IsDone(); }
    void await_suspend(std::coroutine_handle<> h) const { _state->continuation = h; }
    void await_resume() const {
        if (_state && _state->error) std::rethrow_exception(_state->error);
    }

private:
    explicit Task(std::shared_ptr<State> state) : _state(std::move(state)) {}
    std::shared_ptr<State> _state;
};

// Waits the given milliseconds of real time inside a Task.
struct Delay {
    double milliseconds;
    explicit Delay(double ms) : milliseconds(ms) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) const;
    void await_resume() const noexcept {}
};
