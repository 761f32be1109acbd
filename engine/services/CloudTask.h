#pragma once

#include <atomic>
#include <coroutine>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <variant>

#include "engine/core/Task.h"

// Why a cloud request failed, when its task is awaited.
class CloudError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The answer to one cloud request. The platform completes it on its own worker thread; the game
// reads it on the main loop, either by polling IsCompleted once a frame (a routine's Until) or by
// awaiting it inside a Task, which checks once a frame and resumes on the main loop.
// T is std::monostate for requests that answer nothing but success or failure.
template <typename T>
class CloudTask {
    struct State;  // declared ahead for Completer: clang wants it before use

public:
    // The worker's end: makes the task, and completes it exactly once.
    class Completer {
    public:
        Completer() : _state(std::make_shared<typename CloudTask::State>()) {}
        CloudTask task() const { return CloudTask(_state); }
        void Succeed(T value) {
            _state->value = std::move(value);
            _state->done.store(true, std::memory_order_release);
        }
        void Fail(std::string error) {
            _state->error = std::move(error);
            _state->done.store(true, std::memory_order_release);
        }

    private:
        std::shared_ptr<typename CloudTask::State> _state;
    };

    static CloudTask Succeeded(T value) {
        Completer completer;
        completer.Succeed(std::move(value));
        return completer.task();
    }
    static CloudTask Failed(std::string error) {
        Completer completer;
        completer.Fail(std::move(error));
        return completer.task();
    }

    CloudTask() = default;
    bool IsCompleted() const { return _state && _state->done.load(std::memory_order_acquire); }
    // Only once completed.
    bool IsFaulted() const { return IsCompleted() && !_state->value; }
    const T& Result() const { return *_state->value; }
    const std::string& ErrorMessage() const { return _state->error; }

    // co_await inside a Task: the value, or a CloudError.
    bool await_ready() const noexcept { return IsCompleted(); }
    void await_suspend(std::coroutine_handle<> awaiting) const { ResumeWhenDone(_state, awaiting); }
    T await_resume() const {
        if (!_state->value) throw CloudError(_state->error);
        return *_state->value;
    }

private:
    struct State {
        std::atomic<bool> done{false};
        std::optional<T> value;
        std::string error;
    };
    explicit CloudTask(std::shared_ptr<State> state) : _state(std::move(state)) {}

    static ::Task ResumeWhenDone(std::shared_ptr<State> state, std::coroutine_handle<> awaiting) {
        while (!state->done.load(std::memory_order_acquire)) co_await Delay(0);
        awaiting.resume();
    }

    std::shared_ptr<State> _state;
};

using CloudWriteTask = CloudTask<std::monostate>;
