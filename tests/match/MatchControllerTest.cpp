// The game as the user plays it: taps, moves, the engine's answer in time, take-back, the
// end of a game and its sounds, on a scripted engine judged by the real one.
#include "tests/match/MatchFixtures.h"

#include "board/CGameConfig.h"

namespace match::testing {
namespace {

using board::Cell;

// Plays games move by move on the fixture's controller and checks what it holds and what the fake
// view was shown. start opens a round, play makes two taps, and engineReplies queues the engine's
// answer and then lets frame time pass until it has been searched for, seen and shown. An answer
// must be queued before it is awaited, since a search without one waits to be stopped. The rulings
// are the real engine's; only the engine's moves are scripted.
constexpr std::string_view kStartBoard =
    "rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR";
// Black mates with b9b0 whatever red's soldier does.
constexpr std::string_view kBlackMatesInOne = "1r1k5/9/9/9/9/P8/9/9/r8/4K4 w - - 0 1";
// A red chariot shields its general from the black one.
constexpr std::string_view kShieldingChariot = "4k4/9/9/9/9/9/9/9/4R4/4K4 w - - 0 1";

class MatchControllerTest : public MatchFixture {};

struct TapCase {
    const char* what;
    // Column, then row counted from black's side, so the cannon on h2 is 7, 7.
    std::vector<Cell> taps;
    // One result for each tap: -1 is refused and 0 selects a piece; a move made gives 1 when
    // quiet, 2 for a capture and 3 for a check or mate.
    std::vector<int> results;
    std::optional<Cell> selection;  // the destination marker after the taps
};

TEST_F(MatchControllerTest, TapsSelectAndMoveOnlyWhatTheRulesAllow) {
    const TapCase cases[] = {
        {"an engine piece with nothing selected", {{0, 0}}, {-1}, std::nullopt},
        {"an empty cell with nothing selected", {{4, 4}}, {-1}, std::nullopt},
        {"an own piece is selected", {{7, 7}}, {0}, Cell{7, 7}},
        {"another own piece takes the selection", {{7, 7}, {1, 9}}, {0, 0}, Cell{1, 9}},
        {"a move the piece cannot make keeps the selection", {{1, 9}, {1, 5}}, {0, -1}, Cell{1, 9}},
        {"cells off the grid", {{-1, 3}, {9, 0}, {0, 10}}, {-1, -1, -1}, std::nullopt},
        {"an engine piece the cannon cannot reach", {{7, 7}, {8, 0}}, {0, -1}, Cell{7, 7}},
    };
    for (const TapCase& c : cases) {
        SCOPED_TRACE(c.what);
        start();
        for (std::size_t i = 0; i < c.taps.size(); ++i)
            EXPECT_EQ(game_->tapCell(c.taps[i].col, c.taps[i].row), c.results[i]) << i;
        EXPECT_EQ(game_->markers().destination, c.selection);
        EXPECT_FALSE(game_->markers().origin);
        EXPECT_EQ(game_->grid(), board::startGrid());
        EXPECT_TRUE(game_->history().empty());
        EXPECT_EQ(view_.markers, game_->markers());
    }
}

TEST_F(MatchControllerTest, AMoveThatExposesTheGeneralIsRefusedAndTheSelectionStays) {
    start(kShieldingChariot);
    EXPECT_EQ(game_->tapCell(4, 8), 0);
    // On d1 the chariot would leave the e file open and the two generals facing each other.
    EXPECT_EQ(game_->tapCell(3, 8), -1);
    EXPECT_EQ(game_->markers().destination, (Cell{4, 8}));
    EXPECT_EQ(game_->tapCell(4, 7), 3);  // along the file it shields, and checks
}

TEST_F(MatchControllerTest, MovesSoundAsQuietMovesCapturesAndChecks) {
    start();
    EXPECT_EQ(play("h2e2"), 1);
    engineReplies("b7b0");  // the cannon takes the horse over the screen
    // b7 is column 1, row 2 and b0 is column 1, row 9; the last field is the piece taken.
    EXPECT_EQ(game_->history()[1], (MoveAction{1, 2, 1, 9, board::kRedHorse}));
    EXPECT_EQ(play("a0b0"), 2);
    EXPECT_EQ(view_.sounds,
              (std::vector<MoveSound>{MoveSound::Go, MoveSound::Eat, MoveSound::Eat}));

    start(kShieldingChariot);
    // The view lives on across rounds, so the sounds of the first game must go before the exact
    // list is compared.
    view_.sounds.clear();
    EXPECT_EQ(play("e1e8"), 3);
    EXPECT_EQ(view_.sounds, std::vector<MoveSound>{MoveSound::Danger});
}

TEST_F(MatchControllerTest, PositionTextHoldsTheMovesSinceTheLastCapture) {
    start();
    EXPECT_EQ(game_->GetFen(), std::string(kStartBoard) + " w - - 0 1 moves");
    play("h2e2");
    // The side letter belongs to the position before the moves, so it stays w although black is
    // now to move.
    EXPECT_EQ(game_->GetFen(), std::string(kStartBoard) + " w - - 0 1 moves h2e2");
    EXPECT_EQ(engine_->judged.back(), game_->GetFen());
    engineReplies("h9g7");
    EXPECT_EQ(engine_->searched().front(), std::string(kStartBoard) + " w - - 0 1 moves h2e2");
    EXPECT_EQ(game_->GetFen(), std::string(kStartBoard) + " w - - 0 1 moves h2e2 h9g7");
    play("b2b9");  // the cannon takes the horse over the screen
    // A capture makes the present board the new base: black is to move and the move list is empty
    // again.
    EXPECT_EQ(game_->GetFen(), board::CGameConfig::MapToFan(game_->grid()) + " b - - 0 1 moves");
}

TEST_F(MatchControllerTest, TheEnginesMoveShowsOnceAPauseAfterItsAnswer) {
    start("", board::kRed, 6);
    play("h2e2");
    EXPECT_EQ(game_->state(), GameState::Thinking);
    EXPECT_TRUE(view_.thinking);
    EXPECT_EQ(view_.turn, board::kBlack);
    EXPECT_FALSE(game_->acceptsTaps());
    engine_->answer("h9g7");
    ASSERT_TRUE(awaitAnswer());
    EXPECT_EQ(engine_->levels(), std::vector<int>{6});
    // Stops just short of the pause and then steps past it, which pins the moment the move appears
    // to about a tenth of a second.
    pass(MatchController::kShowDelay - 0.05);
    EXPECT_EQ(game_->history().size(), 1u) << "shown before the pause was over";
    EXPECT_EQ(game_->state(), GameState::Thinking);
    pass(0.1);
    ASSERT_EQ(game_->history().size(), 2u);
    EXPECT_EQ(game_->state(), GameState::Playing);
    EXPECT_FALSE(view_.thinking);
    EXPECT_EQ(view_.turn, board::kRed);
    EXPECT_EQ(view_.markers, (Markers{Cell{7, 0}, Cell{6, 2}}));
    EXPECT_EQ(view_.shownGrid, game_->grid());
    // Three more seconds must neither apply the answer again nor start another search.
    const int redraws = view_.redraws;
    pass(3);
    EXPECT_EQ(game_->history().size(), 2u);
    EXPECT_EQ(view_.redraws, redraws);
    EXPECT_EQ(engine_->searched().size(), 1u);
}

TEST_F(MatchControllerTest, TakeBackRestoresThePositionBeforeTheUsersMove) {
    start();
    EXPECT_FALSE(game_->moveback_piece()) << "nothing to take back";
    play("h2h9");           // takes the horse
    engineReplies("i9h9");  // and the chariot takes the cannon
    ASSERT_EQ(game_->history().size(), 2u);
    // Both plies are undone, and with them both captures, so the horse and the cannon are back.
    EXPECT_TRUE(game_->moveback_piece());
    EXPECT_EQ(game_->grid(), board::startGrid());
    EXPECT_EQ(game_->sideToMove(), board::kRed);
    EXPECT_TRUE(game_->history().empty());
    // The marks are those of the undone h2h9. The destination, which also serves as the selection,
    // now names a cell where the black horse stands again.
    EXPECT_EQ(game_->markers(), (Markers{Cell{7, 7}, Cell{7, 0}}));
    EXPECT_EQ(view_.shownGrid, board::startGrid());
    EXPECT_EQ(view_.turn, board::kRed);
    EXPECT_EQ(game_->GetFen(), std::string(kStartBoard) + " w - - 0 1 moves");
    // The marker left on the emptied cell selects nothing.
    EXPECT_EQ(game_->tapCell(7, 1), -1);
    EXPECT_EQ(play("h2e2"), 1);
}

TEST_F(MatchControllerTest, TakeBackWaitsForTheEngine) {
    start();
    play("h2e2");
    EXPECT_FALSE(game_->moveback_piece()) << "while the search is due";
    engine_->answer("h9g7");
    pass(0.05);
    EXPECT_FALSE(game_->moveback_piece()) << "while the engine thinks";
    ASSERT_TRUE(awaitAnswer());
    EXPECT_FALSE(game_->moveback_piece()) << "while the answer waits to be shown";
    // Long enough for the reply to be shown, so that the open dialog is the reason left for the
    // next refusal.
    pass(1);
    game_->setState(GameState::Settings);
    EXPECT_FALSE(game_->moveback_piece()) << "while a dialog is open";
    game_->setState(GameState::Playing);
    EXPECT_TRUE(game_->moveback_piece());
}

TEST_F(MatchControllerTest, PlayingBlackTheEngineOpensAndTakeBackKeepsTheUserToMove) {
    start("", board::kBlack, 3);
    EXPECT_EQ(game_->state(), GameState::Thinking);
    EXPECT_FALSE(game_->acceptsTaps());
    EXPECT_EQ(game_->tapCell(7, 0), -1);
    engineReplies("h2e2");
    EXPECT_EQ(game_->sideToMove(), board::kBlack);
    EXPECT_FALSE(game_->moveback_piece()) << "before the engine's opening no one is the user";
    EXPECT_EQ(game_->tapCell(7, 7), -1) << "red's pieces are the engine's";
    EXPECT_EQ(play("h9g7"), 1);
    engineReplies("h0g2");
    EXPECT_TRUE(game_->moveback_piece());
    // The user's h9g7 and the reply h0g2 are gone, but the opening stays, as black would not be to
    // move without it.
    EXPECT_EQ(game_->history().size(), 1u);
    EXPECT_EQ(game_->sideToMove(), board::kBlack);
    EXPECT_EQ(game_->GetFen(), std::string(kStartBoard) + " w - - 0 1 moves h2e2");
    EXPECT_EQ(engine_->searched().size(), 2u);
}

TEST_F(MatchControllerTest, AMateByTheUserIsAWinAndStartsNoSearch) {
    start(kRedMatesInOne);
    EXPECT_EQ(play("b0b9"), 3);
    ASSERT_EQ(view_.results.size(), 1u);
    EXPECT_EQ(view_.results[0], (GameEnd{board::kRed, EndReason::Checkmate}));
    EXPECT_EQ(game_->state(), GameState::Over);
    // Time enough for a search to begin if the mate had not ended the game.
    pass(2);
    EXPECT_TRUE(engine_->searched().empty());
    EXPECT_EQ(view_.sounds.back(), MoveSound::Danger);
    // After the dialog the finished board takes no taps, but the move can be taken back.
    game_->setState(GameState::Playing);
    // The result still stands although the state is Playing, and it blocks the taps until the move
    // is taken back.
    EXPECT_FALSE(game_->acceptsTaps());
    EXPECT_TRUE(game_->moveback_piece());
    EXPECT_FALSE(game_->result());
    EXPECT_TRUE(game_->acceptsTaps());
}

TEST_F(MatchControllerTest, AMateByTheEngineIsALoss) {
    start(kBlackMatesInOne);
    play("a4a5");
    // b9b0 checks along the last rank while the chariot on a1 holds the one above, so the general
    // has no cell left.
    engineReplies("b9b0");
    ASSERT_EQ(view_.results.size(), 1u);
    // The side named is the winner's, so black here is a loss for the user, who plays red.
    EXPECT_EQ(view_.results[0], (GameEnd{board::kBlack, EndReason::Checkmate}));
    EXPECT_EQ(game_->state(), GameState::Over);
    EXPECT_FALSE(view_.thinking);
}

TEST_F(MatchControllerTest, MutedGamesMakeNoSoundToTheEnd) {
    // Set before the round starts, so it has to outlast NewRound.
    game_->setMuted(true);
    start(kBlackMatesInOne);
    play("a4a5");
    engineReplies("b9b0");
    EXPECT_EQ(view_.results.size(), 1u);
    EXPECT_TRUE(view_.sounds.empty());
}

TEST_F(MatchControllerTest, ANewRoundStartsAfreshWithTheEngineReset) {
    start();
    play("h2e2");
    engineReplies("h9g7");
    // Earlier rounds may have been counted already, so only the difference is checked.
    const int games = engine_->newGames;
    game_->NewRound();
    EXPECT_EQ(engine_->newGames, games + 1);
    EXPECT_EQ(game_->grid(), board::startGrid());
    EXPECT_TRUE(game_->history().empty());
    EXPECT_EQ(game_->markers(), Markers{});
    EXPECT_EQ(view_.markers, Markers{});
    EXPECT_EQ(game_->state(), GameState::Playing);
    EXPECT_TRUE(game_->acceptsTaps());
}

}  // namespace
}  // namespace match::testing
