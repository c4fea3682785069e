#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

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

// The table's memory: one zero-filled block aligned to 2 MB and, where the system offers it,
// backed by huge pages. Probes land on random entries of 32 MB; with small pages nearly every
// one would also miss the address translation cache, which costs as much as the probe.
class HashBlock {
  public:
    // Replaces the block by one of `entries` zeroed entries; the old one is freed first, so
    // two blocks are never held at once. False when the memory cannot be had (block empty).
    bool allocate(std::size_t entries);
    void clear();
    bool empty() const { return size_ == 0; }
    std::size_t size() const { return size_; }
    tagHASH& operator[](std::size_t i) { return data_.get()[i]; }
    const tagHASH& operator[](std::size_t i) const { return data_.get()[i]; }

  private:
    struct Free {
        void operator()(tagHASH* p) const;
    };
    std::unique_ptr<tagHASH, Free> data_;
    std::size_t size_ = 0;
};

extern HashBlock _hashtable;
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
