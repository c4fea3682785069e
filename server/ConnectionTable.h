#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>

namespace server {

// The open connections of a server and which of them sit idle between requests, so the
// longest-idle ones can be closed when the server fills up. Any thread.
class ConnectionTable {
  public:
    using Close = std::function<void()>;  // asks an idle connection to close; any thread

    void opened() { ++open_; }
    void closed() { --open_; }
    std::size_t open() const { return open_.load(); }

    // Registers an idle connection; the ticket takes it out again.
    std::uint64_t idle(Close close);
    void active(std::uint64_t ticket);
    // Asks up to `count` of the longest-idle connections to close; how many were asked.
    std::size_t cull(std::size_t count);

  private:
    std::atomic<std::size_t> open_{0};
    std::mutex mutex_;
    std::uint64_t next_ = 1;
    std::map<std::uint64_t, Close> idle_;  // tickets grow, so the first is the longest idle
};

}  // namespace server
