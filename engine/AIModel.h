#pragma once

#include <cstdint>
#include <memory>
#include <string>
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

// The one door from the scenes to the search engine: the level play. One thread at a time may
// use it, except for stop_. The engine's position belongs to the thread that set it, and the
// scenes set it on their main thread and search on a worker, so the object also keeps the
// text of the position it was given and sets it again on a thread that does not hold it yet.
// The search runs on one thread and is the same for the same position, level and seed.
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
    // Gives the calling thread the position last set through this object, when it holds
    // another: the same text read again, the history included.
    void holdPosition();

    int level_ = 0;
    std::string position_;
    std::uint64_t serial_ = 0;  // position_serial() of the position_ last read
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
