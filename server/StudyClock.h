#pragma once

#include <cstdint>
#include <mutex>
#include <span>
#include <unordered_map>
#include <vector>

namespace server {

// Study time as requests reveal it: a request within 15 minutes of the user's previous one
// counts the gap as study. Token checks only note the moment here, in memory; the storage
// folds what has built up into the database now and then in one short write, so no read ever
// waits on a write lock for it. The gaps are counted at that write, against the last moment
// the database holds: several servers over one database each note the requests they answer,
// and a user's requests spread over them count as one sitting, never twice. Any thread.
class StudyClock {
  public:
    static constexpr std::int64_t kSittingGapSeconds = 15 * 60;

    // The moments (distinct seconds, ascending) a user was seen since the last write.
    struct Visits {
        std::int64_t userId = 0;
        std::vector<std::int64_t> moments;
    };
    struct Credit {
        std::int64_t seconds = 0;
        std::int64_t lastSeen = 0;
    };

    // A request of the user at `now`.
    void note(std::int64_t userId, std::int64_t now);
    // What is waiting to be written, taken out of the clock.
    std::vector<Visits> take();
    // Puts visits back after their write failed, so the next write carries them.
    void restore(const std::vector<Visits>& visits);
    // Drops what is noted of a user whose account is gone.
    void forget(std::int64_t userId);

    // The study that `moments` add to a user last seen at `storedLastSeen`, and the new last
    // moment. Moments the database already covers (another server wrote them, or the clock
    // stepped back) add nothing.
    static Credit credit(std::int64_t storedLastSeen, std::span<const std::int64_t> moments);

  private:
    // Bounds memory while the database cannot be written: about a quarter of an hour of
    // requests per user, noted one a second.
    static constexpr std::size_t kMaxMoments = 1024;
    void add(std::vector<std::int64_t>& moments, std::int64_t moment);

    std::mutex mutex_;
    std::unordered_map<std::int64_t, std::vector<std::int64_t>> users_;
};

}  // namespace server
