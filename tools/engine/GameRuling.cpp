/*
 * Turns the engine's view of the current position into a winner and a reason, or nothing. The
 * checks run in a fixed order, and the first that applies decides: no legal move, then the draw
 * rules, then repetition.
 */
#include "tools/engine/GameRuling.h"

#include "engine/AIModel.h"
#include "engine/perft.h"
#include "engine/position.h"
#include "engine/repetition.h"

namespace tools {

namespace {

Winner win_for(int side) {
    return side == engine::RED ? Winner::Red : Winner::Black;
}

}  // namespace

std::optional<Ruling> judge_position() {
    const int toMove = engine::get_turn();
    // Sides are numbered 0 and 1, so 1 - toMove is the opponent.
    if (engine::legal_moves().empty()) return Ruling{win_for(1 - toMove), "no safe move"};
    switch (engine::isrule()) {
        case engine::RULE_QUIET_MOVES:
            return Ruling{Winner::Draw, "100 moves without capture"};
        case engine::RULE_NO_ATTACKERS:
            return Ruling{Winner::Draw, "no attacking pieces"};
        default:
            break;
    }
    // "Self" is the side to move: when it is the offender the opponent wins, and when the opponent
    // offends the side to move wins.
    switch (engine::rep_status_ex(3)) {
        case engine::REP_EX_SELF_CHASES:
            return Ruling{win_for(1 - toMove), "perpetual chase"};
        case engine::REP_EX_SELF_CHECKS:
            return Ruling{win_for(1 - toMove), "perpetual check"};
        case engine::REP_EX_OPP_CHASES:
            return Ruling{win_for(toMove), "perpetual chase"};
        case engine::REP_EX_OPP_CHECKS:
            return Ruling{win_for(toMove), "perpetual check"};
        case engine::REP_EX_EQUAL:
            return Ruling{Winner::Draw, "threefold repetition"};
        default:
            return std::nullopt;
    }
}

}  // namespace tools
