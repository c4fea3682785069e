/*
 * Judges a game by loading its full move list into the engine's position and translating the
 * ruling on that position into an outcome and a reason.
 */
#include "bench/match/Referee.h"

#include "engine/position.h"
#include "tools/engine/GameRuling.h"

namespace match {

std::optional<std::pair<Outcome, std::string>> Referee::judge(
    const std::vector<std::string>& moves) {
    // The engine position is the calling thread's own: each game thread judges its games.
    std::string text = engine::_startfen;
    if (!moves.empty()) text += " moves";
    for (const std::string& m : moves) text += " " + m;
    // judge_position takes no arguments and reads what from_fen has just loaded, so this must come
    // first; a result of 0 ends the game as a draw.
    if (engine::from_fen(text) == 0)
        return std::make_pair(Outcome::Draw, std::string("unreadable"));
    const auto ruling = tools::judge_position();
    if (!ruling) return std::nullopt;
    const Outcome outcome = ruling->winner == tools::Winner::Red     ? Outcome::RedWins
                            : ruling->winner == tools::Winner::Black ? Outcome::BlackWins
                                                                     : Outcome::Draw;
    return std::make_pair(outcome, ruling->reason);
}

}  // namespace match
