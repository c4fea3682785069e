// What goes wrong around the engine: answers it cannot give or the rules refuse, game ends
// only its rulings know of, and searches left behind by a new game or a scene that goes.
#include "tests/match/MatchFixtures.h"

namespace match::testing {
namespace {

using board::kBlack;
using board::kRed;

class MatchMendsTest : public MatchFixture {};

TEST_F(MatchMendsTest, AnAnswerTheRulesRefuseIsAskedForAgainThenTheUserIsTold) {
    start();
    play("h2e2");
    engine_->answer("a0a1");    // red's own chariot
    engine_->answer("#30000");  // no cell at all
    engineRound();
    EXPECT_EQ(view_.logs.size(), 1u);
    EXPECT_TRUE(view_.troubles.empty());
    EXPECT_EQ(game_->state(), GameState::Thinking);
    engineRound();
    EXPECT_EQ(engine_->searched().size(), 2u);
    EXPECT_EQ(view_.logs.size(), 2u);
    ASSERT_EQ(view_.troubles.size(), 1u);
    EXPECT_EQ(view_.troubles[0], MatchController::kEngineTroubleText);
    EXPECT_EQ(game_->history().size(), 1u);
    EXPECT_EQ(game_->state(), GameState::Playing);
    EXPECT_FALSE(view_.thinking);
    EXPECT_FALSE(game_->acceptsTaps()) << "it is still the engine's move";
    pass(2);
    EXPECT_EQ(engine_->searched().size(), 2u) << "no third search";
    EXPECT_TRUE(game_->moveback_piece());
    EXPECT_EQ(game_->grid(), board::startGrid());
    EXPECT_EQ(play("h2e2"), 1);
    engineReplies("h9g7");
    EXPECT_EQ(game_->history().size(), 2u);
}

TEST_F(MatchMendsTest, ARefusedAnswerFollowedByAGoodOneIsPlayed) {
    start();
    play("h2e2");
    engine_->answer("e9e7");  // the general cannot jump
    engine_->answer("h9g7");
    engineRound();
    engineRound();
    EXPECT_EQ(game_->history().size(), 2u);
    EXPECT_TRUE(view_.troubles.empty());
    EXPECT_EQ(view_.logs.size(), 1u);
}

TEST_F(MatchMendsTest, NoMoveFromTheEngineTwiceLeavesUndoAndNewGameWorking) {
    start();
    play("h2e2");
    engine_->answer("none");
    engine_->answer("none");
    engineRound();
    engineRound();
    EXPECT_EQ(view_.troubles.size(), 1u);
    EXPECT_EQ(game_->state(), GameState::Playing);
    EXPECT_TRUE(view_.results.empty());
    game_->NewRound();
    EXPECT_TRUE(game_->acceptsTaps());
}

TEST_F(MatchMendsTest, AnEngineWithNoLegalMoveHasLost) {
    start(kRedMatesInOne);
    engine_->overrideJudgement({0, 0});  // as if the judgement missed the mate
    play("b0b9");
    engine_->answer("none");
    ASSERT_TRUE(awaitAnswer());
    ASSERT_EQ(view_.results.size(), 1u);
    EXPECT_EQ(view_.results[0], (GameEnd{kRed, EndReason::Checkmate}));
    EXPECT_EQ(game_->state(), GameState::Over);
    EXPECT_FALSE(view_.thinking);
    EXPECT_EQ(engine_->searched().size(), 1u);
}

struct RulingCase {
    Judgement judgement;
    std::optional<GameEnd> end;
};

// After red's h2e2 black is to move and not in check.
TEST_F(MatchMendsTest, EveryRulingEndsTheGameWithItsTrueResult) {
    const RulingCase cases[] = {
        {{0, 0}, std::nullopt},
        {{1, 0}, GameEnd{kRed, EndReason::Stalemate}},
        {{0, 1}, GameEnd{kRed, EndReason::PerpetualChase}},    // black, to move, chased
        {{0, 2}, GameEnd{kRed, EndReason::PerpetualCheck}},    // black checked throughout
        {{0, 3}, GameEnd{kBlack, EndReason::PerpetualChase}},  // red, who moved, chased
        {{0, 4}, GameEnd{kBlack, EndReason::PerpetualCheck}},
        {{-1, 5}, GameEnd{std::nullopt, EndReason::Repetition}},
        {{-1, 6}, GameEnd{std::nullopt, EndReason::NoAttackers}},
        {{-1, 7}, GameEnd{std::nullopt, EndReason::QuietMoves}},
        {{0, 7}, GameEnd{std::nullopt, EndReason::QuietMoves}},
    };
    for (const RulingCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.judgement.result << "/" << c.judgement.ruling);
        start();
        view_.results.clear();
        engine_->overrideJudgement(c.judgement);
        play("h2e2");
        EXPECT_EQ(game_->result(), c.end);
        EXPECT_EQ(view_.results.size(), c.end ? 1u : 0u);
        EXPECT_EQ(game_->state(), c.end ? GameState::Over : GameState::Thinking);
        pass(0.05);
        EXPECT_EQ(game_->isSearching(), !c.end);
        game_->leave();
    }
}

// The real engine's rulings through whole lines: the user checks for ever, or both sides
// shuffle until the position has come back five times.
TEST_F(MatchMendsTest, RepeatedPositionsEndTheGameAsTheEngineRulesThem) {
    start("9/4k4/R8/9/9/9/9/9/9/3K5 w - - 0 1");
    play("a7a8");
    for (int cycle = 0; cycle < 4 && !game_->result(); ++cycle) {
        engineReplies("e8e9");
        play("a8a9");
        if (game_->result()) break;
        engineReplies("e9e8");
        play("a9a8");
    }
    ASSERT_TRUE(game_->result());
    EXPECT_EQ(*game_->result(), (GameEnd{kBlack, EndReason::PerpetualCheck}));
    EXPECT_EQ(game_->history().size(), 17u);

    start("4k4/9/9/9/9/9/P8/9/9/3K5 w - - 0 1");
    for (int cycle = 0; cycle < 4; ++cycle) {
        play("d0d1");
        engineReplies("e9e8");
        play("d1d0");
        if (cycle == 1) {
            // A take-back and the same moves again: the positions still count.
            engineReplies("e8e9");
            ASSERT_TRUE(game_->moveback_piece());
            play("d1d0");
        }
        engineReplies("e8e9");
    }
    ASSERT_TRUE(game_->result());
    EXPECT_EQ(*game_->result(), (GameEnd{std::nullopt, EndReason::Repetition}));
}

TEST_F(MatchMendsTest, ANewGameNeverSeesTheOldGamesAnswer) {
    start();
    play("h2e2");
    engine_->answerWhenStopped("h9g7");  // a move the new game could play too
    pass(0.05);
    ASSERT_TRUE(game_->isSearching());
    game_->NewRound();
    EXPECT_GE(engine_->stops.load(), 1);
    EXPECT_FALSE(game_->isSearching());
    EXPECT_EQ(game_->answerSlot(), 0);
    pass(3);
    EXPECT_EQ(game_->grid(), board::startGrid());
    EXPECT_TRUE(game_->history().empty());
    EXPECT_EQ(play("h2e2"), 1);
    engineReplies("b9c7");
    EXPECT_EQ(game_->history().back(), (MoveAction{1, 0, 2, 2, 0}));
}

TEST_F(MatchMendsTest, LeavingStopsTheSearchAtAnyMomentAndNothingComesLater) {
    // Before the search begins, while it runs, and while its answer waits to be shown.
    for (const double wait : {0.0, 0.05, 0.5}) {
        SCOPED_TRACE(wait);
        start();
        play("h2e2");
        engine_->answerWhenStopped("h9g7");
        if (wait > 0.1) engine_->answer("h9g7");
        pass(wait);
        if (wait > 0.1) {
            ASSERT_TRUE(awaitAnswer());
        }
        game_->leave();
        EXPECT_FALSE(game_->isSearching());
        const int redraws = view_.redraws;
        pass(3);
        EXPECT_EQ(game_->history().size(), 1u);
        EXPECT_EQ(view_.redraws, redraws);
        EXPECT_EQ(game_->tapCell(7, 0), -1);
    }
}

// The stop request is lost when it comes before the engine has begun; the controller asks
// until the search has returned, so leaving never waits for a whole search.
TEST_F(MatchMendsTest, LeavingRightAfterTheSearchStartsDoesNotHang) {
    for (int round = 0; round < 50; ++round) {
        start("", kBlack);
        pass(MatchController::kSearchDelay + 1.0 / 60);
        const auto began = std::chrono::steady_clock::now();
        game_->leave();
        EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(2));
    }
}

}  // namespace
}  // namespace match::testing
