// The controller on the real engine: whole games, the engine's opening as red, and searches
// abandoned at random moments (run under the address and thread sanitizers).
#include <random>

#include "tests/match/MatchFixtures.h"

namespace match::testing {
namespace {

// A middle game out of the book, so a search really runs; black to move.
constexpr std::string_view kMiddleGame =
    "2bakab2/9/n3c1n2/2p1p1R1p/pr7/4P1P2/P1PrN2cP/1CN1CR3/9/2BAKAB2 b - - 0 1";

class MatchEngineTest : public ::testing::Test {
  protected:
    MatchEngineTest() {
        game_ = std::make_unique<MatchController>(std::make_unique<AIModelEngine>(), view_);
    }

    void start(std::string_view fen, int userSide, int level) {
        game_->NewRound(setupFrom(fen, userSide, level));
    }

    // Frames of 1/60 s, holding frame time while the engine searches as the driver does.
    void runUntilTheUserMayMove() {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!game_->acceptsTaps() && !game_->result() && view_.troubles.empty()) {
            ASSERT_LT(std::chrono::steady_clock::now(), until);
            if (game_->isSearching()) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                game_->advance(0);
            } else {
                game_->advance(1.0 / 60);
            }
        }
    }

    FakeView view_;
    std::unique_ptr<MatchController> game_;
};

TEST_F(MatchEngineTest, AWholeGameAgainstTheEngineEndsWithAResult) {
    std::mt19937 random(21);
    start("rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w - - 0 1", board::kRed, 2);
    int plies = 0;
    while (!game_->result() && plies < 3000) {
        const auto moves = board::legalMoves(game_->grid(), game_->sideToMove());
        ASSERT_FALSE(moves.empty()) << "the user has no move but the game goes on";
        const board::Move m = moves[random() % moves.size()];
        ASSERT_EQ(game_->tapCell(m.fromCol, m.fromRow), 0);
        ASSERT_GT(game_->tapCell(m.toCol, m.toRow), 0);
        runUntilTheUserMayMove();
        ASSERT_TRUE(view_.troubles.empty()) << view_.troubles.front();
        plies = static_cast<int>(game_->history().size());
    }
    ASSERT_TRUE(game_->result());
    EXPECT_EQ(view_.results.size(), 1u);
    EXPECT_EQ(game_->state(), GameState::Over);
    EXPECT_TRUE(view_.logs.empty());
}

TEST_F(MatchEngineTest, PlayingBlackTheEngineOpensAtOnce) {
    start("rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w - - 0 1", board::kBlack,
          7);
    EXPECT_EQ(game_->state(), GameState::Thinking);
    runUntilTheUserMayMove();
    ASSERT_EQ(game_->history().size(), 1u);
    EXPECT_EQ(game_->sideToMove(), board::kBlack);
    EXPECT_TRUE(
        board::isRedPiece(game_->grid()[game_->history()[0].toRow][game_->history()[0].toCol]));
}

// Searches left at random moments: before they start, while they run, while their answer
// waits. Whatever the moment, the game that follows sees nothing of the one before.
TEST_F(MatchEngineTest, TwoHundredSearchesAbandonedAtRandomMoments) {
    std::mt19937 random(7);
    for (int round = 0; round < 200; ++round) {
        SCOPED_TRACE(round);
        start(kMiddleGame, board::kRed, 8);
        const int frames = static_cast<int>(random() % 4);
        for (int i = 0; i < frames; ++i) game_->advance(1.0 / 60);
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 20000));
        game_->advance(MatchController::kPollInterval);
        switch (round % 3) {
            case 0: {
                game_->leave();
                EXPECT_FALSE(game_->isSearching());
                const int redraws = view_.redraws;
                game_->advance(2);
                EXPECT_EQ(view_.redraws, redraws) << "something came after leaving";
                break;
            }
            case 1:  // a new game over the search
                game_->NewRound();
                EXPECT_TRUE(game_->history().empty()) << "the old search's move reached it";
                break;
            default:  // the scene goes with its controller
                game_ = std::make_unique<MatchController>(std::make_unique<AIModelEngine>(), view_);
                break;
        }
    }
}

}  // namespace
}  // namespace match::testing
