#pragma once

#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <string_view>

namespace server {

// Logs a fault the first time its cause shows: a full disk fails every write until someone
// frees space, and one line says so as well as a thousand would. Any thread.
class FaultLog {
  public:
    using Sink = std::function<void(std::string_view line)>;
    explicit FaultLog(Sink sink) : sink_(std::move(sink)) {}

    // `where` is what failed ("marking a game"); `cause` the reason the storage gave.
    void report(std::string_view where, std::string_view cause);

  private:
    static constexpr std::size_t kMaxCauses = 256;  // bounds memory if causes keep changing

    Sink sink_;
    std::mutex mutex_;
    std::set<std::string, std::less<>> seen_;
};

}  // namespace server
