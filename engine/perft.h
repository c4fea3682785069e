#pragma once

#include <cstdint>
#include <vector>

#include "engine/types.h"

// Counting the leaf nodes of the legal move tree: the proof of the move generator. A legal
// move leaves the mover's king unattacked, facing kings included. The position is restored.
namespace engine {

struct PerftDivide {
    EngineMove move;
    std::uint64_t nodes;
};

std::uint64_t perft(int depth);
// One entry per legal root move, in generation order.
std::vector<PerftDivide> perft_divide(int depth);
// The legal moves of the side to move, in generation order.
std::vector<EngineMove> legal_moves();

}  // namespace engine
