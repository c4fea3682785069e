#pragma once

#include <array>
#include <cstdint>

// 96-bit Zobrist keys drawn from the RC4 stream keyed with zero bytes, so every run (and the
// opening book built against them) sees the same keys.
namespace engine {

struct tagRC4 {
    std::array<std::uint8_t, 256> s{};
    int x = 0;
    int y = 0;
};

struct tagZOBRIST {
    std::uint32_t key0 = 0;  // addresses the hash table and marks the history
    std::uint32_t key1 = 0;  // with key2, verifies a hash hit
    std::uint32_t key2 = 0;  // the opening book's lock
    bool operator==(const tagZOBRIST&) const = default;
};

void rc4_initzero(tagRC4& rc4);
std::uint8_t rc4_nextbyte(tagRC4& rc4);
std::uint32_t rc4_nextlong(tagRC4& rc4);

inline void zob_initzero(tagZOBRIST& zob) {
    zob = tagZOBRIST{};
}
inline void zob_xor(tagZOBRIST& zob, const tagZOBRIST& a) {
    zob.key0 ^= a.key0;
    zob.key1 ^= a.key1;
    zob.key2 ^= a.key2;
}
inline void zob_xor2(tagZOBRIST& zob, const tagZOBRIST& a, const tagZOBRIST& b) {
    zob.key0 ^= a.key0 ^ b.key0;
    zob.key1 ^= a.key1 ^ b.key1;
    zob.key2 ^= a.key2 ^ b.key2;
}
void zob_initrc4(tagZOBRIST& zob, tagRC4& rc4);

// Piece keys by kind * 256 + square; kinds 0 and 8 stay zero.
extern std::array<tagZOBRIST, 16 * 256> _aryzobtable;
extern tagZOBRIST _zobplayer;

inline const tagZOBRIST& zob_piece(int kind, int sq) {
    return _aryzobtable[kind * 256 + sq];
}

// Fills the side key and the piece keys on the first call; later calls return at once.
void init_zobtable();

inline constexpr int RED_KINDS_FIRST = 9;
inline constexpr int BLACK_KINDS_FIRST = 1;

}  // namespace engine
