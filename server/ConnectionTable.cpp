#include "server/ConnectionTable.h"

#include <vector>

namespace server {

std::uint64_t ConnectionTable::idle(Close close) {
    std::lock_guard lock(mutex_);
    const std::uint64_t ticket = next_++;
    idle_.emplace(ticket, std::move(close));
    return ticket;
}

void ConnectionTable::active(std::uint64_t ticket) {
    std::lock_guard lock(mutex_);
    idle_.erase(ticket);
}

std::size_t ConnectionTable::cull(std::size_t count) {
    std::vector<Close> chosen;
    {
        std::lock_guard lock(mutex_);
        while (chosen.size() < count && !idle_.empty()) {
            chosen.push_back(std::move(idle_.begin()->second));
            idle_.erase(idle_.begin());
        }
    }
    // Outside the lock: a close may come straight back to active() on this thread.
    for (auto& close : chosen) close();
    return chosen.size();
}

}  // namespace server
