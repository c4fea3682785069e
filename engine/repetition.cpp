#include "engine/repetition.h"

#include <algorithm>
#include <cstdint>

#include "engine/hashtable.h"
#include "engine/movegen.h"
#include "engine/position.h"

namespace engine {

namespace {

constexpr int kFreshMask = 0x1FFFF;
constexpr int kCheckBit = 0x10000;
constexpr int kChaseRank = 0xFFFF;

// A move keeps in its side's mask only what it shares with every earlier move of the cycle:
// the check bit, or the bit of the one piece it chased.
int conduct(int mask, int status) {
    if (status >= 1) return mask & kCheckBit;
    if (status < 0) return mask & (1 << -status);
    return 0;
}

// Chasing one and the same piece throughout ranks just below checking throughout.
int rank(int mask) {
    return (mask & 0xFFFF) != 0 ? kChaseRank : mask;
}

struct Walk {
    int movedMask = kFreshMask;  // the side that made the last move
    int toMoveMask = kFreshMask;
};

// The oldest entry, within `limit` entries back and before a capture or a pass, whose
// position before it is the current one (the nearest such when `nearest`); 0 if none.
int oldest_occurrence(int limit, bool nearest) {
    const std::uint32_t current = _zobcurrent.key0;
    const int last = _mvcc - 1;
    const int walkable = std::min(limit, _aryhispath[last].reversible);
    int found = 0;
    // Only entries two, four, ... back start from the side now to move.
    for (int walked = 1; walked < walkable; walked += 2) {
        if (_aryhispath[last - walked].key == current) {
            found = last - walked;
            if (nearest) break;
        }
    }
    return found;
}

// Works out the chases the search left open from entry `from` on: the quiet moves since
// then are taken back and replayed, each chase read right after its move as it was played.
void settle_chases(int from) {
    bool open = false;
    for (int i = from; i < _mvcc && !open; ++i)
        open = _aryhispath[i].status == STATUS_CHASE_UNKNOWN;
    if (!open) return;
    for (int i = _mvcc - 1; i >= from; --i) unmake_move(_aryhispath[i].move, 0);
    for (int i = from; i < _mvcc; ++i) {
        tagHISTORY& entry = _aryhispath[i];
        make_move(entry.move);
        if (entry.status == STATUS_CHASE_UNKNOWN) entry.status = -chased_(entry.move);
    }
}

// Walks back from the newest entry over at most `limit` entries and calls `onMatch` with the
// masks at each earlier occurrence of the current position; it returns nonzero to stop.
// `firstDecides` says that onMatch always stops at the first occurrence.
template <class OnMatch>
int walk_history(int limit, bool firstDecides, OnMatch onMatch) {
    if (_aryhispath[_mvcc - 1].move == 0) return 0;
    const int oldest = oldest_occurrence(limit, firstDecides);
    if (oldest == 0) return 0;
    settle_chases(oldest);
    const std::uint32_t current = _zobcurrent.key0;
    Walk walk;
    bool moverSide = true;
    for (int i = _mvcc - 1, walked = 0; i >= 1 && walked < limit; --i, ++walked) {
        const tagHISTORY& entry = _aryhispath[i];
        if (entry.move == 0 || entry.captured != 0) return 0;
        if (moverSide) {
            walk.movedMask = conduct(walk.movedMask, entry.status);
        } else {
            walk.toMoveMask = conduct(walk.toMoveMask, entry.status);
            if (entry.key == current) {
                const int code = onMatch(rank(walk.toMoveMask), rank(walk.movedMask));
                if (code != 0) return code;
            }
        }
        moverSide = !moverSide;
    }
    return 0;
}

}  // namespace

int rep_status_walk() {
    return walk_history(_distance + 10, true, [](int self, int opponent) {
        if (self < opponent) return REP_WIN;
        if (self > opponent) return REP_LOSS;
        return REP_DRAW;
    });
}

int rep_status_ex(int occurrences) {
    int matches = 0;
    return walk_history(HISTORY_SIZE, false, [&](int self, int opponent) {
        if (++matches < occurrences - 1) return REP_EX_NONE;
        if (self > opponent) return self == kCheckBit ? REP_EX_SELF_CHECKS : REP_EX_SELF_CHASES;
        if (opponent > self) return opponent == kCheckBit ? REP_EX_OPP_CHECKS : REP_EX_OPP_CHASES;
        return REP_EX_EQUAL;
    });
}

}  // namespace engine
