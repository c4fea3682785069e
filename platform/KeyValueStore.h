#pragma once

#include <map>
#include <mutex>
#include <string>
#include <string_view>

namespace platform {

// The settings store's contract: every value is text and a key that was never written reads
// as the empty string. Implementations are thread-safe.
class KeyValueStore {
public:
    virtual ~KeyValueStore() = default;
    virtual std::string getString(std::string_view key) const = 0;
    virtual void setString(std::string_view key, std::string_view value) = 0;
};

// A store that lives in memory only: for tests and for running without a data directory.
class MemoryStore final : public KeyValueStore {
public:
    std::string getString(std::string_view key) const override {
        std::lock_guard lock(mutex_);
        const auto it = values_.find(key);
        return it == values_.end() ? std::string() : it->second;
    }
    void setString(std::string_view key, std::string_view value) override {
        std::lock_guard lock(mutex_);
        values_.insert_or_assign(std::string(key), std::string(value));
    }

private:
    mutable std::mutex mutex_;
    std::map<std::string, std::string, std::less<>> values_;
};

}  // namespace platform
