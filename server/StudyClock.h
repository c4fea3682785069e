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
// waits on a write lock for it. The gaps are counted at that write, against the sitting the
// database holds (its first and last moment): several servers over one database each note the
// requests they answer, and a user's requests spread over them make one sitting, counted once
// whichever server writes first. Any thread.
class StudyClock {
  public:
    static constexpr std::int64_t kSittingGapSeconds = 15 * 60;

    // The moments (distinct seconds, ascending) a user was seen since the last write.
    struct Visits {
        std::int64_t userId = 0;
        std::vector<std::int64_t> moments;
    };
    // A user's current sitting as the database holds it, and the study a write adds to it.
    struct Sitting {
        std::int64_t start = 0;
        std::int64_t lastSeen = 0;
        std::int64_t added = 0;
    };

    // A request of the user at `now`.
    void note(std::int64_t userId, std::int64_t now);
    // What is waiting to be written, taken out of the clock.
    std::vector<Visits> take();
    // Puts visits back after their write failed, so the next write carries them.
    void restore(const std::vector<Visits>& visits);
    // Drops what is noted of a user whose account is gone.
    void forget(std::int64_t userId);

    // The stored sitting with `moments` (ascending) added: one after its end or before its
    // start by at most a sitting gap lengthens it by the gap; one inside it adds nothing (another
    // server wrote it already, or the clock stepped back); one later than that starts a new
    // sitting; one earlier belongs to a sitting already counted.
    static Sitting credit(Sitting stored, std::span<const std::int64_t> moments);

  private:
    // Bounds memory while the database cannot be written: about a quarter of an hour of
    // requests per user, noted one a second.
    static constexpr std::size_t kMaxMoments = 1024;
    void add(std::vector<std::int64_t>& moments, std::int64_t moment);

    std::mutex mutex_;
    std::unordered_map<std::int64_t, std::vector<std::int64_t>> users_;
};

}  // namespace server
