#pragma once
// Errors as values: a message that says what failed and why, or a value.
#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace host {

struct Error {
    std::string message;
};

// Success, or the error that stopped the call.
class Status {
public:
    Status() = default;
    Status(Error error) : error_(std::move(error)) {}  // NOLINT: an error converts to a failed status
    bool ok() const { return !error_; }
    explicit operator bool() const { return ok(); }
    const std::string& message() const {
        static const std::string none;
        return error_ ? error_->message : none;
    }

private:
    std::optional<Error> error_;
};

template <typename T>
class Result {
public:
    Result(T value) : state_(std::move(value)) {}      // NOLINT
    Result(Error error) : state_(std::move(error)) {}  // NOLINT
    bool ok() const { return std::holds_alternative<T>(state_); }
    explicit operator bool() const { return ok(); }
    T& value() { return std::get<T>(state_); }
    const T& value() const { return std::get<T>(state_); }
    T& operator*() { return value(); }
    const T& operator*() const { return value(); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }
    const std::string& message() const {
        static const std::string none;
        return ok() ? none : std::get<Error>(state_).message;
    }
    Status status() const { return ok() ? Status{} : Status{std::get<Error>(state_)}; }

private:
    std::variant<T, Error> state_;
};

}  // namespace host
