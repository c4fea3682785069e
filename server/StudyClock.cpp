#include "server/StudyClock.h"

#include <algorithm>

namespace server {

void StudyClock::note(std::int64_t userId, std::int64_t storedLastSeen, std::int64_t now) {
    std::lock_guard lock(mutex_);
    auto [it, fresh] = users_.try_emplace(userId);
    Entry& e = it->second;
    if (fresh) e.lastSeen = storedLastSeen;
    latest_ = std::max(latest_, now);
    const std::int64_t gap = now - e.lastSeen;
    if (gap <= 0) return;  // the same second, or a clock that stepped back
    if (gap <= kSittingGapSeconds) e.pending += gap;
    e.lastSeen = now;
    e.dirty = true;
}

std::vector<StudyClock::Credit> StudyClock::take() {
    std::vector<Credit> out;
    std::lock_guard lock(mutex_);
    for (auto it = users_.begin(); it != users_.end();) {
        Entry& e = it->second;
        if (e.dirty) {
            out.push_back({it->first, e.lastSeen, e.pending});
            e.pending = 0;
            e.dirty = false;
        } else if (latest_ - e.lastSeen > kSittingGapSeconds) {
            it = users_.erase(it);
            continue;
        }
        ++it;
    }
    return out;
}

void StudyClock::forget(std::int64_t userId) {
    std::lock_guard lock(mutex_);
    users_.erase(userId);
}

void StudyClock::restore(const std::vector<Credit>& credits) {
    std::lock_guard lock(mutex_);
    for (const Credit& c : credits) {
        auto [it, fresh] = users_.try_emplace(c.userId);
        Entry& e = it->second;
        e.lastSeen = fresh ? c.lastSeen : std::max(e.lastSeen, c.lastSeen);
        e.pending += c.seconds;
        e.dirty = true;
    }
}

}  // namespace server
