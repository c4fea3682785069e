#pragma once

#include <cstdint>
#include <span>

#include "engine/types.h"

// The opening book: entries sorted by lock (key word 2), several moves per position, chosen at
// random by weight. A position found only as its mirror image gets the mirrored move.
namespace engine {

struct tagBOOK {
    std::uint32_t lock;    // key word 2 of the position
    std::uint16_t move;    // origin in the low byte, destination in the high byte
    std::uint16_t weight;  // relative frequency
};

// The book table, ascending by unsigned lock.
extern const std::span<const tagBOOK> _arybook;

int compare_book(const tagBOOK& a, const tagBOOK& b);
EngineMove mirror_move(EngineMove m);
// A book move for the current position, or 0.
EngineMove search_book();
// The same lookup over any sorted table (tests and tools use their own).
EngineMove search_book(std::span<const tagBOOK> book);

}  // namespace engine
