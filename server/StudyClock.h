#pragma once

#include <cstdint>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace server {

// Study time as requests reveal it: a request within 15 minutes of the user's previous one
// counts the gap as study. Token checks only note the moment here, in memory; the storage
// folds what has built up into the database now and then in one short write, so no read ever
// waits on a write lock for it. Any thread.
class StudyClock {
  public:
    static constexpr std::int64_t kSittingGapSeconds = 15 * 60;

    struct Credit {
        std::int64_t userId = 0;
        std::int64_t lastSeen = 0;
        std::int64_t seconds = 0;
    };

    // A request of the user at `now`; `storedLastSeen` is the moment the database holds, used
    // when this clock has not seen the user since it last wrote them out.
    void note(std::int64_t userId, std::int64_t storedLastSeen, std::int64_t now);

    // What is waiting to be written, taken out of the clock. Users quiet for longer than a
    // sitting (by the latest request noted) are forgotten once written: the database then
    // knows their last moment.
    std::vector<Credit> take();
    // Drops what is noted of a user whose account is gone.
    void forget(std::int64_t userId);
    // Puts credit back after its write failed, so the next write carries it.
    void restore(const std::vector<Credit>& credits);

  private:
    struct Entry {
        std::int64_t lastSeen = 0;
        std::int64_t pending = 0;
        bool dirty = false;
    };
    std::mutex mutex_;
    std::unordered_map<std::int64_t, Entry> users_;
    std::int64_t latest_ = 0;
};

}  // namespace server
