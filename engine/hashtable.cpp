#include "engine/hashtable.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#if defined(__linux__)
#include <sys/mman.h>
#endif

#include "engine/position.h"

namespace engine {

HashBlock _hashtable;
int _hashsize = 0;
int _distance = 0;

namespace {
constexpr std::size_t kHugePage = std::size_t{2} << 20;
}  // namespace

void HashBlock::Free::operator()(tagHASH* p) const {
    std::free(p);
}

bool HashBlock::allocate(std::size_t entries) {
    data_.reset();
    size_ = 0;
    const std::size_t bytes = entries * sizeof(tagHASH);
    // aligned_alloc wants a size that is a multiple of the alignment.
    const std::size_t alignment = bytes >= kHugePage ? kHugePage : alignof(std::max_align_t);
    const std::size_t rounded = (bytes + alignment - 1) / alignment * alignment;
    void* memory = std::aligned_alloc(alignment, rounded);
    if (memory == nullptr) return false;
#ifdef MADV_HUGEPAGE
    // Asked before the first touch, so the pages come in huge from the start; only a hint.
    if (alignment == kHugePage) madvise(memory, rounded, MADV_HUGEPAGE);
#endif
    std::memset(memory, 0, rounded);
    data_.reset(static_cast<tagHASH*>(memory));
    size_ = entries;
    return true;
}

void HashBlock::clear() {
    if (size_ != 0) std::memset(static_cast<void*>(data_.get()), 0, size_ * sizeof(tagHASH));
}

void init_hashtable(int size) {
    if (size < 1 || (size & (size - 1)) != 0) size = DEFAULT_HASH_SIZE;
    if (_hashsize != size || _hashtable.empty()) {
        _hashsize = _hashtable.allocate(static_cast<std::size_t>(size)) ? size : 0;
    } else {
        _hashtable.clear();
    }
}

namespace {

tagHASH* entry_of_current() {
    if (_hashtable.empty()) return nullptr;
    return &_hashtable[_zobcurrent.key0 & static_cast<std::uint32_t>(_hashsize - 1)];
}

bool matches(const tagHASHSLOT& slot) {
    return slot.key1 == _zobcurrent.key1 && slot.key2 == _zobcurrent.key2;
}

}  // namespace

int probe_hash(int alpha, int beta, int depth, EngineMove& move) {
    move = 0;
    const tagHASH* entry = entry_of_current();
    if (entry == nullptr) return -INFINITYA;
    const tagHASHSLOT* slot = matches(entry->slot1)   ? &entry->slot1
                              : matches(entry->slot2) ? &entry->slot2
                                                      : nullptr;
    if (slot == nullptr) return -INFINITYA;
    move = slot->move;
    int v = slot->value;
    // Mate scores are stored relative to the node and hold at any depth; repetition scores
    // depend on the path and are never reused.
    if (v > WIN_VALUE) {
        if (v <= BAN_VALUE) return -INFINITYA;
        v -= _distance;
    } else if (v < -WIN_VALUE) {
        if (v >= -BAN_VALUE) return -INFINITYA;
        v += _distance;
    } else if (slot->depth < depth) {
        return -INFINITYA;
    }
    if (slot->flag == HASH_ALPHA && v <= alpha) return v;
    if (slot->flag == HASH_BETA && v >= beta) return v;
    return -INFINITYA;
}

void record_hash(int flag, int value, int depth, EngineMove move) {
    tagHASH* entry = entry_of_current();
    if (entry == nullptr) return;
    if (value > WIN_VALUE) {
        if (move == 0 && value <= BAN_VALUE) return;
        value += _distance;
    } else if (value < -WIN_VALUE) {
        if (move == 0 && value >= -BAN_VALUE) return;
        value -= _distance;
    }
    const tagHASHSLOT fresh{static_cast<std::uint8_t>(std::clamp(depth, 0, 255)),
                            static_cast<std::uint8_t>(flag),
                            static_cast<std::int16_t>(value),
                            static_cast<std::uint16_t>(move_getmove(move)),
                            _zobcurrent.key1,
                            _zobcurrent.key2};
    if (entry->slot1.depth > fresh.depth) {
        entry->slot2 = fresh;
    } else {
        if (entry->slot1.depth != 0) entry->slot2 = entry->slot1;
        entry->slot1 = fresh;
    }
}

}  // namespace engine
