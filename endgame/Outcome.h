#pragma once

#include "board/BoardGrid.h"
#include "endgame/Puzzle.h"
#include "match/MatchTypes.h"

namespace endgame {

// How an attempt at a puzzle ended, for the dialog and the progress list.
enum class Verdict {
    Won,         // the user won: solved
    Lost,        // the engine won
    DrawSolved,  // a draw on a puzzle a draw is enough for: solved
    DrawFailed,  // a draw on a puzzle that must be won
};

// What a finished game means for a puzzle with this goal.
Verdict verdictOf(const match::GameEnd& end, int userSide, Goal goal);
bool isSolved(Verdict verdict);

// The draw button. A draw is granted only where the engine can no longer win: it has no
// chariot, horse, cannon or soldier left. Anything else would let the button solve a puzzle
// at its first move.
enum class DrawClaim {
    Granted,      // a draw is enough and the engine cannot win: solved
    MustWin,      // the puzzle must be won: the attempt fails
    EngineCanWin  // the engine still has attacking pieces: play goes on
};
DrawClaim claimDraw(Goal goal, const board::BoardGrid& grid, int userSide);

}  // namespace endgame
