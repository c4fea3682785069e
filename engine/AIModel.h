#pragma once

#include <memory>
#include <string_view>

#include "engine/types.h"

namespace engine {

// Move code between the scenes and the engine: (origin grid index) * 256 + destination grid
// index, where a grid index is row * 9 + column; -1 is no move.
using Move90 = int;
inline constexpr Move90 NO_MOVE90 = -1;

inline constexpr int MIN_LEVEL = 1;
inline constexpr int MAX_LEVEL = 8;

// Node budget of a strength level 1..8; 0 outside that range.
long long level_nodes(int level);

// The one door from the scenes to the search engine. Everything behind it is process-wide
// engine state; the object holds only the strength level. One thread at a time may use the
// engine, except for stop_.
class AIModel {
  public:
    virtual ~AIModel() = default;

    // Prepares the engine (tables built once per process, the hash table cleared) and sets
    // the start position. The text is not read.
    static std::unique_ptr<AIModel> initAIModel(std::string_view text = {});

    virtual int getMyLevel() const;
    virtual void setMyLevel(int level);

    // Sets the engine position from FEN text with an optional " moves ..." list. Returns 1,
    // or 0 (position unchanged) for text that does not describe a position.
    int position(std::string_view text);

    // Searches the current position at the level's node budget (book first); the Move90 of
    // the best move, or -1 when there is none or the level is outside 1..8. `score` gets the
    // search score when given.
    Move90 golevel(int* score = nullptr);

    // 1 when the side to move has lost (no move leaves its king safe), -1 for a draw, else 0.
    int CheckResult();
    // 1 when the side to move has no move that leaves its king unattacked.
    int isend();

    static Move90 move_move90(EngineMove m);

  private:
    AIModel() = default;
    int level_ = 0;
};

// Ruling codes of isrule, beside the rep_status_ex codes 1..5.
inline constexpr int RULE_NO_ATTACKERS = 6;
inline constexpr int RULE_QUIET_MOVES = 7;
// Moves without a capture after which the game is drawn.
inline constexpr int QUIET_MOVE_LIMIT = 100;

// The game-level ruling of the current position: 0 none, 1..5 as rep_status_ex(5), 6 no
// rook, knight, cannon or pawn left, 7 the last QUIET_MOVE_LIMIT moves captured nothing.
int isrule();

// Asks a running search to return at its next node; safe from any thread.
void stop_();

}  // namespace engine
