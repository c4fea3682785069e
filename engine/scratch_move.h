#pragma once

#include "engine/position.h"

// A make and unmake that move only the square tables, the piece squares and the occupancy
// words: enough for the attack tests, and several times cheaper than make_move because the
// key and the running sums are left alone. Only for a probe that is taken back at once.
namespace engine {

struct ScratchMove {
    EngineSquare from;
    EngineSquare to;
    int moved;     // piece number
    int captured;  // piece number, 0 if none
    int captured_kind;
};

inline ScratchMove scratch_make(EngineMove m) {
    const ScratchMove s{last_(m), on_(m), _arypospeace[last_(m)], _arypospeace[on_(m)],
                        _aryposqiz[on_(m)]};
    _arybitfile[row_(s.from)] ^= static_cast<std::uint16_t>(file_bit(s.from));
    _arybitrank[col_(s.from)] ^= static_cast<std::uint16_t>(rank_bit(s.from));
    if (s.captured == 0) {
        _arybitfile[row_(s.to)] ^= static_cast<std::uint16_t>(file_bit(s.to));
        _arybitrank[col_(s.to)] ^= static_cast<std::uint16_t>(rank_bit(s.to));
    } else {
        _arypeacepos[s.captured] = 0;
    }
    _aryposqiz[s.to] = _aryposqiz[s.from];
    _arypospeace[s.to] = s.moved;
    _arypeacepos[s.moved] = s.to;
    _aryposqiz[s.from] = 0;
    _arypospeace[s.from] = 0;
    return s;
}

inline void scratch_unmake(const ScratchMove& s) {
    _arybitfile[row_(s.from)] ^= static_cast<std::uint16_t>(file_bit(s.from));
    _arybitrank[col_(s.from)] ^= static_cast<std::uint16_t>(rank_bit(s.from));
    if (s.captured == 0) {
        _arybitfile[row_(s.to)] ^= static_cast<std::uint16_t>(file_bit(s.to));
        _arybitrank[col_(s.to)] ^= static_cast<std::uint16_t>(rank_bit(s.to));
    } else {
        _arypeacepos[s.captured] = s.to;
    }
    _aryposqiz[s.from] = _aryposqiz[s.to];
    _arypospeace[s.from] = s.moved;
    _arypeacepos[s.moved] = s.from;
    _aryposqiz[s.to] = s.captured_kind;
    _arypospeace[s.to] = s.captured;
}

}  // namespace engine
