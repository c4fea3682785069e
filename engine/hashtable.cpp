#include "engine/hashtable.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>

#if defined(__linux__)
#include <sys/mman.h>
#endif

#include "engine/position.h"

namespace engine {

HashBlock _hashtable;
int _hashsize = 0;
thread_local constinit HashBlock* _threadhash = &_hashtable;
thread_local constinit int _distance = 0;

namespace {
constexpr std::size_t kHugePage = std::size_t{2} << 20;
}  // namespace

void HashBlock::Free::operator()(tagHASH* p) const {
    std::free(p);
}

bool HashBlock::allocate(std::size_t entries) {
    data_.reset();
    size_ = 0;
    mask_ = 0;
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
    mask_ = static_cast<std::uint32_t>(entries - 1);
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

int hash_entries_for_mb(long long megabytes) {
    constexpr long long kMaxEntries = 1LL << 30;
    const long long fit =
        std::max(megabytes, 1LL) * (1LL << 20) / static_cast<long long>(sizeof(tagHASH));
    long long entries = 1024;
    while (entries * 2 <= fit && entries * 2 <= kMaxEntries) entries *= 2;
    return static_cast<int>(entries);
}

void use_hashtable(HashBlock* table) {
    _threadhash = table != nullptr ? table : &_hashtable;
}

namespace {

// The data word: depth, flag, value and move in its low 48 bits.
std::uint64_t data_word(const tagHASHSLOT& s) {
    return std::uint64_t{s.depth} | std::uint64_t{s.flag} << 8 |
           std::uint64_t{static_cast<std::uint16_t>(s.value)} << 16 | std::uint64_t{s.move} << 32;
}

std::uint64_t key_word(std::uint32_t key1, std::uint32_t key2) {
    return std::uint64_t{key1} | std::uint64_t{key2} << 32;
}

tagHASH* entry_of_current() {
    if (_threadhash->empty()) return nullptr;
    return &_threadhash->entry(_zobcurrent.key0);
}

// A slot holds the current position when its key words, taken back out of the lock, match.
bool matches(const tagHASHSLOT& slot) {
    return slot.key1 == _zobcurrent.key1 && slot.key2 == _zobcurrent.key2;
}

}  // namespace

// Each word is read and written whole (relaxed atomics compile to plain moves); a slot
// written by another thread between the two reads fails the key check.
tagHASHSLOT read_slot(const PackedSlot& slot) {
    const std::uint64_t data =
        std::atomic_ref<const std::uint64_t>(slot.data).load(std::memory_order_relaxed);
    const std::uint64_t key =
        std::atomic_ref<const std::uint64_t>(slot.lock).load(std::memory_order_relaxed) ^ data;
    return {static_cast<std::uint8_t>(data),
            static_cast<std::uint8_t>(data >> 8),
            static_cast<std::int16_t>(static_cast<std::uint16_t>(data >> 16)),
            static_cast<std::uint16_t>(data >> 32),
            static_cast<std::uint32_t>(key),
            static_cast<std::uint32_t>(key >> 32)};
}

void write_slot(PackedSlot& slot, const tagHASHSLOT& contents) {
    const std::uint64_t data = data_word(contents);
    std::atomic_ref<std::uint64_t>(slot.data).store(data, std::memory_order_relaxed);
    std::atomic_ref<std::uint64_t>(slot.lock).store(key_word(contents.key1, contents.key2) ^ data,
                                                    std::memory_order_relaxed);
}

int probe_hash(int alpha, int beta, int depth, EngineMove& move) {
    move = 0;
    const tagHASH* entry = entry_of_current();
    if (entry == nullptr) return -INFINITYA;
    tagHASHSLOT slot = read_slot(entry->slot1);
    if (!matches(slot)) {
        slot = read_slot(entry->slot2);
        if (!matches(slot)) return -INFINITYA;
    }
    move = slot.move;
    int v = slot.value;
    // Mate scores are stored relative to the node and hold at any depth; repetition scores
    // depend on the path and are never reused.
    if (v > WIN_VALUE) {
        if (v <= BAN_VALUE) return -INFINITYA;
        v -= _distance;
    } else if (v < -WIN_VALUE) {
        if (v >= -BAN_VALUE) return -INFINITYA;
        v += _distance;
    } else if (slot.depth < depth) {
        return -INFINITYA;
    }
    if (slot.flag == HASH_ALPHA && v <= alpha) return v;
    if (slot.flag == HASH_BETA && v >= beta) return v;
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
    const tagHASHSLOT first = read_slot(entry->slot1);
    if (first.depth > fresh.depth) {
        write_slot(entry->slot2, fresh);
    } else {
        if (first.depth != 0) write_slot(entry->slot2, first);
        write_slot(entry->slot1, fresh);
    }
}

}  // namespace engine
