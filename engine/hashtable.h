#pragma once

#include <cstdint>
#include <vector>

#include "engine/types.h"

// The transposition table: one contiguous zero-filled block of two-slot entries, addressed by
// key word 0 and verified by words 1 and 2. It lives for the whole process.
namespace engine {

enum HashFlag : std::uint8_t { HASH_ALPHA = 1, HASH_BETA = 2, HASH_PV = 3 };

struct tagHASHSLOT {
    std::uint8_t depth = 0;  // 0: empty
    std::uint8_t flag = 0;   // HashFlag
    std::int16_t value = 0;
    std::uint16_t move = 0;
    std::uint32_t key1 = 0;
    std::uint32_t key2 = 0;
};

// Slot 1 keeps the deepest result, slot 2 the latest.
struct tagHASH {
    tagHASHSLOT slot1;
    tagHASHSLOT slot2;
};

inline constexpr int DEFAULT_HASH_SIZE = 1 << 20;

extern std::vector<tagHASH> _hashtable;
extern int _hashsize;
// Plies from the search root of the current node; mate scores are stored relative to it.
extern int _distance;

// Allocates the table on the first call (size entries, a power of two) and zero-fills it.
void init_hashtable(int size = DEFAULT_HASH_SIZE);

// The stored value if it settles the window at this depth, else -INFINITYA; the slot's move
// (or 0) always goes to move.
int probe_hash(int alpha, int beta, int depth, EngineMove& move);
inline int probe_hash(int alpha, int beta, int depth, EngineMove* move) {
    EngineMove found = 0;
    const int value = probe_hash(alpha, beta, depth, found);
    if (move != nullptr) *move = found;
    return value;
}
void record_hash(int flag, int value, int depth, EngineMove move);

}  // namespace engine
