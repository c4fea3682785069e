#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "engine/evaluate.h"
#include "engine/hashtable.h"
#include "engine/picker.h"

// Games between two sets of piece-square tables inside one process, each on the calling
// thread's own engine position: the tuner plays many at once, one per thread.
namespace tune {

// Plays games on the calling thread. Each side searches with its own tables and its own
// transposition table at a fixed node budget; the book is not used.
class GamePlayer {
  public:
    explicit GamePlayer(long long nodes, int maxPlies = 300);
    ~GamePlayer();
    GamePlayer(const GamePlayer&) = delete;
    GamePlayer& operator=(const GamePlayer&) = delete;

    // The result for red (1, 0.5 or 0) of the game from `opening` between the two sets.
    double play(const engine::PieceSquareTables& red, const engine::PieceSquareTables& black,
                const std::vector<std::string>& opening);

  private:
    long long nodes_;
    int maxPlies_;
    engine::HashBlock tables_[2];
    std::unique_ptr<engine::HistoryTable> history_;
    std::atomic<int> stop_{0};
};

}  // namespace tune
