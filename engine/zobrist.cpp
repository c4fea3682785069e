#include "engine/zobrist.h"

#include <numeric>
#include <utility>

namespace engine {

std::array<tagZOBRIST, 16 * 256> _aryzobtable{};
tagZOBRIST _zobplayer;

void rc4_initzero(tagRC4& rc4) {
    std::iota(rc4.s.begin(), rc4.s.end(), std::uint8_t{0});
    int j = 0;
    for (int i = 0; i < 256; ++i) {
        j = (j + rc4.s[i]) & 255;  // every key byte is zero
        std::swap(rc4.s[i], rc4.s[j]);
    }
    rc4.x = 0;
    rc4.y = 0;
}

std::uint8_t rc4_nextbyte(tagRC4& rc4) {
    rc4.x = (rc4.x + 1) & 255;
    rc4.y = (rc4.y + rc4.s[rc4.x]) & 255;
    std::swap(rc4.s[rc4.x], rc4.s[rc4.y]);
    return rc4.s[(rc4.s[rc4.x] + rc4.s[rc4.y]) & 255];
}

std::uint32_t rc4_nextlong(tagRC4& rc4) {
    std::uint32_t word = 0;
    for (int shift = 0; shift < 32; shift += 8)
        word |= static_cast<std::uint32_t>(rc4_nextbyte(rc4)) << shift;
    return word;
}

void zob_initrc4(tagZOBRIST& zob, tagRC4& rc4) {
    zob.key0 = rc4_nextlong(rc4);
    zob.key1 = rc4_nextlong(rc4);
    zob.key2 = rc4_nextlong(rc4);
}

namespace {

// The draw order (side key, red kinds, then black kinds) fixes every key; the opening book's
// locks were computed with exactly this order.
void build_keys() {
    tagRC4 rc4;
    rc4_initzero(rc4);
    zob_initrc4(_zobplayer, rc4);
    for (const int first : {RED_KINDS_FIRST, BLACK_KINDS_FIRST})
        for (int kind = first; kind < first + 7; ++kind)
            for (int sq = 0; sq < 256; ++sq) zob_initrc4(_aryzobtable[kind * 256 + sq], rc4);
}

}  // namespace

void init_zobtable() {
    static const bool built = (build_keys(), true);
    (void)built;
}

}  // namespace engine
