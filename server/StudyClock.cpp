/*
 * Gathers the moments users were seen, in memory under one mutex, and turns them into study
 * seconds. Moments enter through note, leave through take, and return through restore when their
 * write failed. The arithmetic in credit works only on its arguments, so it needs no lock.
 */
#include "server/StudyClock.h"

#include <algorithm>

namespace server {

// Keeps the list ascending and free of duplicates; callers already hold the mutex.
void StudyClock::add(std::vector<std::int64_t>& moments, std::int64_t moment) {
    const auto at = std::lower_bound(moments.begin(), moments.end(), moment);
    if (at != moments.end() && *at == moment) return;  // the same second
    // A full list drops the newcomer, restored moments included.
    if (moments.size() >= kMaxMoments) return;
    moments.insert(at, moment);
}

void StudyClock::note(std::int64_t userId, std::int64_t now) {
    std::lock_guard lock(mutex_);
    add(users_[userId], now);
}

std::vector<StudyClock::Visits> StudyClock::take() {
    std::vector<Visits> out;
    std::lock_guard lock(mutex_);
    out.reserve(users_.size());
    for (auto& [user, moments] : users_) out.push_back({user, std::move(moments)});
    users_.clear();
    // In the order of the users' rows, as every server writes them: two servers' writes then
    // wait on each other instead of each holding a row the other needs.
    std::sort(out.begin(), out.end(),
              [](const Visits& a, const Visits& b) { return a.userId < b.userId; });
    return out;
}

void StudyClock::restore(const std::vector<Visits>& visits) {
    std::lock_guard lock(mutex_);
    for (const Visits& v : visits) {
        auto& moments = users_[v.userId];
        // New moments may have been noted since take, so the old ones are merged in instead of
        // replacing the list.
        for (const std::int64_t m : v.moments) add(moments, m);
    }
}

void StudyClock::forget(std::int64_t userId) {
    std::lock_guard lock(mutex_);
    users_.erase(userId);
}

StudyClock::Sitting StudyClock::credit(Sitting stored, std::span<const std::int64_t> moments) {
    Sitting s = stored;
    s.added = 0;
    for (const std::int64_t m : moments) {
        // With a stored sitting of 1000 to 2000, moment 500 adds 500 and moves the start, 2600
        // adds 600, and 4000 comes 1400 after the end, so it restarts the sitting with added still
        // 1100.
        if (m > s.lastSeen) {
            if (m - s.lastSeen <= kSittingGapSeconds)
                s.added += m - s.lastSeen;
            else
                s.start = m;
            s.lastSeen = m;
        } else if (m < s.start && s.start - m <= kSittingGapSeconds) {
            s.added += s.start - m;
            s.start = m;
        }
    }
    return s;
}

}  // namespace server
