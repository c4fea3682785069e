#include "engine/hashtable.h"

#include <algorithm>

#include "engine/position.h"

namespace engine {

std::vector<tagHASH> _hashtable;
int _hashsize = 0;
int _distance = 0;

void init_hashtable(int size) {
    if (size < 1 || (size & (size - 1)) != 0) size = DEFAULT_HASH_SIZE;
    if (_hashsize != size) {
        // Release first so that a resize never holds two tables at once.
        _hashtable = std::vector<tagHASH>();
        _hashtable.resize(static_cast<std::size_t>(size));
        _hashsize = size;
    } else {
        std::fill(_hashtable.begin(), _hashtable.end(), tagHASH{});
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
