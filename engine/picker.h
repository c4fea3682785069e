#pragma once

#include <array>

#include "engine/movegen.h"
#include "engine/position.h"
#include "engine/types.h"

// The staged move picker: hash move, good captures, two killers, then the rest by history.
// Captures and quiet moves are generated only when a stage needs them, so a cut-off by the
// hash move or a good capture costs neither the quiet moves nor a full sort.
namespace engine {

inline constexpr int MAX_DISTANCE = 64;

// Picker phases, in the order sort_next walks them.
enum SortPhase : int {
    PHASE_HASH = 0,
    PHASE_GEN_CAPTURES = 1,
    PHASE_GOOD_CAPTURES = 2,
    PHASE_KILLER1 = 3,
    PHASE_KILLER2 = 4,
    PHASE_GEN_QUIETS = 5,
    PHASE_REST = 6,
};

struct tagSORT {
    int phase = PHASE_HASH;
    int index = 0;
    int count = 0;
    int goodcount = 0;
    int killer1seen = 0;
    int killer2seen = 0;
    EngineMove hashmove = 0;
    EngineMove killer1 = 0;
    EngineMove killer2 = 0;
    std::array<EngineMove, MAX_MOVES> list;  // move in the low 16 bits, score above
    // The quiet part of the list is ordered by history one pick at a time, so that a cut-off
    // after the first few quiet moves does not pay for ordering all of them.
    int historyfrom = 0;  // first position still to be ordered by history; count when done
    std::array<int, MAX_MOVES> historyscores;
    // The phase right after the last move sort_next returned: what that move was picked as.
    int movephase = PHASE_HASH;
    // A move picked ahead by sort_peek, handed out by the next sort_next.
    bool held = false;
    EngineMove heldmove = 0;
    int heldphase = PHASE_HASH;
};

// Quiet moves that proved best, by 16-bit move word; cleared at the start of each search.
using HistoryTable = std::array<int, 65536>;
// The process's own table, which the level play and the command line use.
extern HistoryTable _historytable;
// The table the calling thread's search uses: the process's own unless the thread brought
// its own (each helper thread of a search does; at 256 KB it is kept out of the per-thread
// storage every thread of the process carries).
extern thread_local constinit HistoryTable* _threadhistory;
inline HistoryTable& history_table() {
    return *_threadhistory;
}
// Two killers (latest first) for each distance from the root, per thread.
extern thread_local constinit std::array<std::array<EngineMove, 2>, MAX_DISTANCE> _killertable;

// Prepares the picker for the current node. In check it generates the legal replies at once
// and returns the only one when there is exactly one, else 0.
int sort_init(tagSORT& sort, EngineMove hashmove);
// The next move, or 0 when none are left. Pseudo-legal except in check.
EngineMove sort_next(tagSORT& sort);
// Finds now the move the next sort_next will return, when picking it early gives the same
// order: the picker has read the history and the position for the rest of its list. False
// when it has not (the next step generates quiet moves or tries a killer).
bool sort_peek(tagSORT& sort, EngineMove& next);

// Orders list[from, count) by score (upper 16 bits), highest first, by selection until the
// best remaining score is below `floor`; returns the position where ordering stopped.
int sort_by_score(EngineMove* list, int from, int count, int floor);
// Orders list[from, count) by history score, highest first, stopping at the first zero.
void sort_by_history(EngineMove* list, int from, int count);

// One step of that order, lazily: moves the best of list[i, count) by `scores` to i and
// returns true, or returns false (nothing moved) when the rest all score 0.
bool history_pick(EngineMove* list, int* scores, int i, int count);

// True when the side to move is in check, read from the last history entry.
inline bool in_check_by_history() {
    return _aryhispath[_mvcc - 1].status >= 1;
}

}  // namespace engine
