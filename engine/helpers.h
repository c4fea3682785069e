#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include "engine/hashtable.h"
#include "engine/position.h"
#include "engine/search.h"

// Helper threads of a search on several threads. Each helper deepens over the same root on a
// copy of the caller's position with ordering tables of its own; the helpers share only the
// transposition table with the caller, whose search finds their results there (cut-offs,
// bounds and table moves it would otherwise have to search for itself). The caller's line and
// score stay its own.
namespace engine {

class SearchHelpers {
  public:
    // Starts `count` helpers on the calling thread's position, table and root bans. They
    // search until this object is destroyed.
    explicit SearchHelpers(int count);
    ~SearchHelpers();
    SearchHelpers(const SearchHelpers&) = delete;
    SearchHelpers& operator=(const SearchHelpers&) = delete;

    // Nodes the helpers have searched so far (as of their last finished iteration or check).
    std::int64_t nodes() const;

  private:
    void run(int index);

    std::unique_ptr<const PositionCopy> root_;
    HashBlock* table_;
    MoveBans bans_;
    int selective_;
    std::atomic<int> stop_{0};
    std::unique_ptr<std::atomic<std::int64_t>[]> nodes_;
    std::vector<std::thread> threads_;
};

}  // namespace engine
