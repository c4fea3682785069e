#pragma once

#include <optional>
#include <string>
#include <vector>

#include "bench/match/Match.h"

namespace match {

// Judges a game with the engine's own rules (tools::judge_position): a side without a safe
// move has lost, a perpetual check or chase repeated three times loses for the offender, and
// a plain threefold repetition, bare material or a hundred moves without a capture are draws.
class Referee {
  public:
    // The ruling after `moves` from the start position, or none while the game goes on.
    std::optional<std::pair<Outcome, std::string>> judge(const std::vector<std::string>& moves);
};

}  // namespace match
