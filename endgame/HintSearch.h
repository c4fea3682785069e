#pragma once

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "match/MatchEngine.h"

namespace endgame {

// The engine's move for the user, searched on a worker of its own so the scene keeps drawing:
// what the engine would play in the user's place, at the puzzle's level. One search at a time;
// a new one, cancel() and the end of the object stop the one before and join its worker.
class HintSearch {
  public:
    explicit HintSearch(std::unique_ptr<match::MatchEngine> engine) : engine_(std::move(engine)) {}
    ~HintSearch();
    HintSearch(const HintSearch&) = delete;
    HintSearch& operator=(const HintSearch&) = delete;

    // Searches `positionText` (the engine's position text, moves since the last capture
    // included) at `level` for the side to move.
    void start(std::string positionText, int level);
    // Stops and joins a running search; its answer is dropped.
    void cancel();
    // A search was started and its answer not yet taken.
    bool pending() const { return started_; }
    // The answer, once, when the search has ended: a move, or engine::NO_MOVE90.
    std::optional<engine::Move90> take();

  private:
    std::unique_ptr<match::MatchEngine> engine_;
    std::thread worker_;
    // Written once by the worker as the last thing it does; 0 until then.
    std::atomic<engine::Move90> answer_{0};
    bool started_ = false;
};

}  // namespace endgame
