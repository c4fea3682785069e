#include <array>

#include "engine/book.h"

// The book table. Until the full book is built in, it holds the start position's moves with
// their frequencies from master play; entries are sorted by lock, then by move.
namespace engine {
namespace {

constexpr std::array<tagBOOK, 16> kBook = {{
    {0x052656D5u, 0x8595, 546},   // c3c4
    {0x052656D5u, 0x8999, 546},   // g3g4
    {0x052656D5u, 0xA3C4, 18},    // b0a2
    {0x052656D5u, 0xA5AA, 2},     // h2c2
    {0x052656D5u, 0xA5C4, 89},    // b0c2
    {0x052656D5u, 0xA6A4, 37},    // b2d2
    {0x052656D5u, 0xA6AA, 42},    // h2d2
    {0x052656D5u, 0xA7A4, 1473},  // b2e2
    {0x052656D5u, 0xA7AA, 1473},  // h2e2
    {0x052656D5u, 0xA7C5, 311},   // c0e2
    {0x052656D5u, 0xA7C9, 311},   // g0e2
    {0x052656D5u, 0xA8A4, 42},    // b2f2
    {0x052656D5u, 0xA8AA, 37},    // h2f2
    {0x052656D5u, 0xA9A4, 2},     // b2g2
    {0x052656D5u, 0xA9CA, 89},    // h0g2
    {0x052656D5u, 0xABCA, 18},    // h0i2
}};

}  // namespace

const std::span<const tagBOOK> _arybook{kBook};

}  // namespace engine
