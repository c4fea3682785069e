/*
 * Carries either a parsed value or an error text, built only through ok and fail since the
 * constructor is private.
 */
#pragma once

#include <optional>
#include <string>
#include <utility>

namespace board {

// A value read from outside text, or the reason it was refused.
template <class T>
class Parsed {
  public:
    static Parsed ok(T value) { return Parsed(std::move(value), {}); }
    static Parsed fail(std::string error) { return Parsed(std::nullopt, std::move(error)); }

    explicit operator bool() const { return value_.has_value(); }
    // Test the object as a bool first: the accessors dereference the optional unchecked, which is
    // undefined after fail.
    const T& value() const { return *value_; }
    T& value() { return *value_; }
    const T* operator->() const { return &*value_; }
    const std::string& error() const { return error_; }

  private:
    Parsed(std::optional<T> value, std::string error)
        : value_(std::move(value)), error_(std::move(error)) {}
    std::optional<T> value_;
    std::string error_;
};

}  // namespace board
