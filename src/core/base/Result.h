#pragma once
// The outcome of an operation that can fail for a reason a person must
// read: a value, or the message saying why there is none. One shape for
// every command, reader and loader, so callers test `ok()` and show
// `error()` the same way everywhere; errors are returned, never thrown
// across module borders.
#include <optional>
#include <string>
#include <utility>

namespace kiv {

// The failing side of a Result: Result<T> r = Error{"Cannot read x"};
struct Error {
    std::string message;
};

template <class T>
class [[nodiscard]] Result {
public:
    Result(T value) : value_(std::move(value)) {}
    Result(Error e) : error_(std::move(e.message)) {}

    bool ok() const { return value_.has_value(); }
    explicit operator bool() const { return ok(); }
    // Only when ok().
    T& value() { return *value_; }
    const T& value() const { return *value_; }
    T& operator*() { return *value_; }
    const T& operator*() const { return *value_; }
    T* operator->() { return &*value_; }
    const T* operator->() const { return &*value_; }
    // Empty when ok().
    const std::string& error() const { return error_; }

private:
    std::optional<T> value_;
    std::string error_;
};

// A Result without a value: done, or why not.
template <>
class [[nodiscard]] Result<void> {
public:
    Result() = default;
    Result(Error e) : ok_(false), error_(std::move(e.message)) {}

    bool ok() const { return ok_; }
    explicit operator bool() const { return ok_; }
    const std::string& error() const { return error_; }

private:
    bool ok_ = true;
    std::string error_;
};

using Status = Result<void>;

}  // namespace kiv
