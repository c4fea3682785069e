#pragma once

#include <optional>
#include <string_view>

#include "engine/AIModel.h"

namespace match {

// What the engine says about a position after a move: AIModel::CheckResult (1 the side to
// move has lost, -1 a draw, 0 the game goes on) and engine::isrule (0 none, 1..5 the
// repetition rulings, 6 no attackers left, 7 a hundred moves without a capture).
struct Judgement {
    int result = 0;
    int ruling = 0;
};

// The engine as a game uses it. The engine's state is process-wide: one thread at a time may
// use it. judge() and newGame() run on the main thread between searches, search() on the
// game's worker thread, stop() from any thread.
class MatchEngine {
  public:
    virtual ~MatchEngine() = default;

    // Prepares the engine for a new game.
    virtual void newGame() = 0;
    // Sets the position (engine position text, with the moves since the last capture) and
    // judges it; nothing when the engine refuses the text.
    virtual std::optional<Judgement> judge(std::string_view positionText, int level) = 0;
    // Sets the position and searches it at the level: the best move, or engine::NO_MOVE90.
    virtual engine::Move90 search(std::string_view positionText, int level) = 0;
    // Asks a running search to return soon; it may be called before the search has begun,
    // so callers repeat it until the search has returned.
    virtual void stop() = 0;
};

}  // namespace match
