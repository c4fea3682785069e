/*
 * Checks the two decisions that close a puzzle attempt: what a finished game means for the user,
 * and whether a draw the user claims is granted. Both are run as tables of cases, the first on a
 * game end built by hand, the second on a board parsed from text. Each decision depends on the
 * side the user plays and on the puzzle's goal.
 */
#include <gtest/gtest.h>

#include "board/PositionText.h"
#include "endgame/Outcome.h"

namespace endgame {
namespace {

using match::EndReason;
using match::GameEnd;

// A game with a winner is judged by whether that winner is the user's side, whatever the goal: a
// win in a puzzle set as a draw still counts as Won. Without a winner the goal decides, so a
// repetition fails a puzzle to be won, while running out of attackers solves one to be drawn.
TEST(Outcome, AGameEndsTheAttemptByTheUsersSideAndThePuzzlesGoal) {
    struct Case {
        GameEnd end;
        int userSide;
        Goal goal;
        Verdict verdict;
    };
    const Case cases[] = {
        {{board::kRed, EndReason::Checkmate}, board::kRed, Goal::Win, Verdict::Won},
        {{board::kRed, EndReason::Stalemate}, board::kRed, Goal::Draw, Verdict::Won},
        {{board::kBlack, EndReason::Checkmate}, board::kRed, Goal::Win, Verdict::Lost},
        {{board::kBlack, EndReason::PerpetualCheck}, board::kBlack, Goal::Win, Verdict::Won},
        {{board::kRed, EndReason::Checkmate}, board::kBlack, Goal::Draw, Verdict::Lost},
        {{std::nullopt, EndReason::Repetition}, board::kRed, Goal::Win, Verdict::DrawFailed},
        {{std::nullopt, EndReason::NoAttackers}, board::kRed, Goal::Draw, Verdict::DrawSolved},
        {{std::nullopt, EndReason::QuietMoves}, board::kBlack, Goal::Draw, Verdict::DrawSolved},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(verdictOf(c.end, c.userSide, c.goal), c.verdict);
    }
    EXPECT_TRUE(isSolved(Verdict::Won));
    EXPECT_TRUE(isSolved(Verdict::DrawSolved));
    EXPECT_FALSE(isSolved(Verdict::Lost));
    EXPECT_FALSE(isSolved(Verdict::DrawFailed));
}

// The goal comes first: the same board is Granted for a draw puzzle and MustWin for a win puzzle.
// Then only the engine's pieces count. In the last row the chariot is the user's own and red has a
// bare general, so the draw is granted.
TEST(Outcome, ADrawIsGrantedOnlyWhereTheEngineCannotWin) {
    struct Case {
        const char* fen;
        int userSide;
        Goal goal;
        DrawClaim claim;
    };
    const Case cases[] = {
        // Black has only its general, advisors and elephants: it cannot win.
        {"3akab2/9/9/9/9/9/9/9/4P4/3K5 w", board::kRed, Goal::Draw, DrawClaim::Granted},
        // ... but the puzzle must be won.
        {"3akab2/9/9/9/9/9/9/9/4P4/3K5 w", board::kRed, Goal::Win, DrawClaim::MustWin},
        // One soldier, horse, cannon or chariot left can still mate.
        {"3akab2/9/9/9/9/9/9/4p4/4P4/3K5 w", board::kRed, Goal::Draw, DrawClaim::EngineCanWin},
        {"3akab2/9/9/9/9/9/9/4n4/4P4/3K5 w", board::kRed, Goal::Draw, DrawClaim::EngineCanWin},
        {"3akab2/9/9/9/9/9/9/4c4/4P4/3K5 w", board::kRed, Goal::Draw, DrawClaim::EngineCanWin},
        {"3akab2/9/9/9/9/9/9/4r4/4P4/3K5 w", board::kRed, Goal::Draw, DrawClaim::EngineCanWin},
        // The user plays black: red's attackers are the engine's.
        {"3akab2/9/9/9/9/9/9/9/4P4/3K5 b", board::kBlack, Goal::Draw, DrawClaim::EngineCanWin},
        {"3akab2/9/9/9/9/9/9/4r4/9/3K5 b", board::kBlack, Goal::Draw, DrawClaim::Granted},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fen);
        const auto position = board::parseFen(c.fen);
        // Must be an ASSERT, as the next line reads the grid out of the parsed position.
        ASSERT_TRUE(position) << position.error();
        EXPECT_EQ(claimDraw(c.goal, position->grid, c.userSide), c.claim);
    }
}

}  // namespace
}  // namespace endgame
