#pragma once

#include <optional>
#include <string>

// Judging a game with the engine's own rules, for programs that play engines against each
// other: a side without a safe move has lost, a perpetual check or chase repeated three times
// loses for the offender, and a plain threefold repetition, bare material or a hundred moves
// without a capture are draws.
namespace tools {

enum class Winner { Red, Black, Draw };

struct Ruling {
    Winner winner;
    std::string reason;
};

// The ruling in the calling thread's engine position (read with its moves from the start, so
// that the history holds the game), or none while the game goes on.
std::optional<Ruling> judge_position();

}  // namespace tools
