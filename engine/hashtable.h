#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "engine/types.h"

// The transposition table: one contiguous zero-filled block of two-slot entries, addressed by
// key word 0 and verified by words 1 and 2. The process's table lives for the whole process.
namespace engine {

enum HashFlag : std::uint8_t { HASH_ALPHA = 1, HASH_BETA = 2, HASH_PV = 3 };

// One slot's contents.
struct tagHASHSLOT {
    std::uint8_t depth = 0;  // 0: empty
    std::uint8_t flag = 0;   // HashFlag
    std::int16_t value = 0;
    std::uint16_t move = 0;
    std::uint32_t key1 = 0;
    std::uint32_t key2 = 0;
};

// A slot as stored: a data word (depth, flag, value, move) and the key words XORed with it.
// The threads of one search share the table and write it without locks; a slot read while
// another thread rewrites it then fails the key check, because its two words no longer
// belong together, instead of handing one position's result to another. An empty slot is
// all zero.
struct PackedSlot {
    std::uint64_t data = 0;
    std::uint64_t lock = 0;
};
tagHASHSLOT read_slot(const PackedSlot& slot);
void write_slot(PackedSlot& slot, const tagHASHSLOT& contents);

// Slot 1 keeps the deepest result, slot 2 the latest.
struct tagHASH {
    PackedSlot slot1;
    PackedSlot slot2;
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
    // The entry of a key's word 0; the block must not be empty.
    tagHASH& entry(std::uint32_t key0) { return data_.get()[key0 & mask_]; }
    tagHASH& operator[](std::size_t i) { return data_.get()[i]; }
    const tagHASH& operator[](std::size_t i) const { return data_.get()[i]; }

  private:
    struct Free {
        void operator()(tagHASH* p) const;
    };
    std::unique_ptr<tagHASH, Free> data_;
    std::size_t size_ = 0;
    std::uint32_t mask_ = 0;
};

// The process's own table, which the level play and the command line use.
extern HashBlock _hashtable;
extern int _hashsize;
// The table the calling thread's search reads and writes: the process's own unless the thread
// was given another (an analysis brings a table of its own size). Every thread of one search
// uses the same table; that is all they share.
extern thread_local constinit HashBlock* _threadhash;
// Plies from the search root of the current node (per thread); mate scores are stored
// relative to it.
extern thread_local constinit int _distance;

// Allocates the process's table on the first call or when the size changes (size entries, a
// power of two) and zero-fills it.
void init_hashtable(int size = DEFAULT_HASH_SIZE);
// Entries of a table of `megabytes` MB: the largest power of two that fits, at least 1024.
int hash_entries_for_mb(long long megabytes);
// The calling thread's searches use `table` from now on; nullptr goes back to the process's.
void use_hashtable(HashBlock* table);

// Starts fetching the entry of a key's word 0, so that the probe that follows finds it in
// the cache.
inline void prefetch_hash(std::uint32_t key0) {
    if (!_threadhash->empty()) __builtin_prefetch(&_threadhash->entry(key0));
}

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
