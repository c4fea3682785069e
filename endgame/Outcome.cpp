/*
 * Judges finished games and draw requests by the puzzle's goal, from the arguments alone.
 */
#include "endgame/Outcome.h"

namespace endgame {

Verdict verdictOf(const match::GameEnd& end, int userSide, Goal goal) {
    if (end.winner) return *end.winner == userSide ? Verdict::Won : Verdict::Lost;
    return goal == Goal::Win ? Verdict::DrawFailed : Verdict::DrawSolved;
}

bool isSolved(Verdict verdict) {
    return verdict == Verdict::Won || verdict == Verdict::DrawSolved;
}

DrawClaim claimDraw(Goal goal, const board::BoardGrid& grid, int userSide) {
    // Tested before the board, so a puzzle that must be won gives MustWin even when the engine has
    // no attacking piece left.
    if (goal == Goal::Win) return DrawClaim::MustWin;
    // Sides are numbered 0 and 1, so this gives the other one.
    const int engine = 1 - userSide;
    for (const auto& row : grid)
        for (const board::PieceCode code : row) {
            if (!board::isPiece(code) || board::sideOf(code) != engine) continue;
            switch (board::kindOf(code)) {
                case board::Kind::Chariot:
                case board::Kind::Horse:
                case board::Kind::Cannon:
                case board::Kind::Soldier:
                    // One such piece settles it; other kinds fall through and the scan goes on.
                    return DrawClaim::EngineCanWin;
                default:
                    break;
            }
        }
    return DrawClaim::Granted;
}

}  // namespace endgame
