#pragma once

#include <optional>
#include <string>
#include <utility>
#include <variant>

// The outcome of something that can fail at run time because of outside input (a file, a saved
// value, a network message). The error text says what was wrong and, where it can, how to fix it.
// Broken invariants are programmer errors and assert instead.
struct Error {
    std::string message;
    int code = 0;  // a kind of failure the caller tells apart (a program's exit code); 0 for none
};

template <typename T>
class [[nodiscard]] Result {
public:
    Result(T value) : _value(std::move(value)) {}
    Result(Error error) : _value(std::move(error)) {}

    bool Ok() const { return std::holds_alternative<T>(_value); }
    explicit operator bool() const { return Ok(); }

    T& Value() & { return std::get<T>(_value); }
    T&& Value() && { return std::get<T>(std::move(_value)); }
    const T& Value() const& { return std::get<T>(_value); }
    T* operator->() { return &Value(); }
    T& operator*() { return Value(); }

    const std::string& ErrorMessage() const { return std::get<Error>(_value).message; }
    int ErrorCode() const { return std::get<Error>(_value).code; }

private:
    std::variant<T, Error> _value;
};

// A result with no value.
template <>
class [[nodiscard]] Result<void> {
public:
    Result() = default;
    Result(Error error) : _error(std::move(error)) {}

    bool Ok() const { return !_error.has_value(); }
    explicit operator bool() const { return Ok(); }
    const std::string& ErrorMessage() const { return _error->message; }
    int ErrorCode() const { return _error->code; }

private:
    std::optional<Error> _error;
};
