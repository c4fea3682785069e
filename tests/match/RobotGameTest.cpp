// The computer game scene on a hidden window: the result dialog from the user's side, and the
// board turned for a user who plays black.
#include <gtest/gtest.h>

#include "app/BoardProbe.h"
#include "app/core/NodePath.h"
#include "app/core/SceneNames.h"
#include "app/core/SettingsKeys.h"
#include "app/driver/Screen.h"
#include "match/GameEndText.h"
#include "match/MatchScenes.h"
#include "match/RobotGame.h"
#include "tests/app/AppFixture.h"

namespace match {
namespace {

class RobotGameTest : public app::testing::AppFixture {
  protected:
    // The side goes into the store before launch(), because the game takes it from the stored
    // setting, "1" for black and "0" otherwise. The scenes are registered before go() asks for one
    // by name. The cast gives null when some other scene is showing, so callers assert the pointer
    // first.
    RobotGame* open(int userSide = board::kRed) {
        store_.setString(app::keys::kUserSide, userSide == board::kBlack ? "1" : "0");
        launch();
        match::registerScenes(ctx().navigator());
        ctx().go(app::scenes::kRobotGame);
        frames(2);
        return dynamic_cast<RobotGame*>(scene());
    }
    bool shows(std::string_view text) {
        return app::driver::showsText(*scene(), app::VisibleArea::of(*director_), text);
    }
};

// `end` names the winning colour, or nobody for a draw, and says nothing of the user; the picture
// comes from comparing it with userSide. A win for red is "win" to a user on red and "lose" to one
// on black.
struct ResultCase {
    int userSide;
    GameEnd end;
    const char* picture;
    const char* why;
};

TEST_F(RobotGameTest, TheResultDialogTellsTheOutcomeFromTheUsersSide) {
    const ResultCase cases[] = {
        {board::kRed, {board::kRed, EndReason::Checkmate}, "win", "电脑被将死"},
        {board::kRed, {board::kBlack, EndReason::Stalemate}, "lose", "你无子可走，困毙"},
        {board::kBlack, {board::kBlack, EndReason::PerpetualCheck}, "win", "电脑长将，判负"},
        {board::kBlack, {board::kRed, EndReason::PerpetualChase}, "lose", "你长捉，判负"},
        {board::kBlack, {std::nullopt, EndReason::QuietMoves}, "draw", "连续一百步没有吃子，判和"},
        {board::kRed, {std::nullopt, EndReason::Repetition}, "draw", "同一局面重复五次，判和"},
    };
    for (const ResultCase& c : cases) {
        SCOPED_TRACE(c.why);
        RobotGame* game = open(c.userSide);
        ASSERT_NE(game, nullptr);
        game->createFinalDlg(c.end);
        frames(1);
        EXPECT_NE(app::findNode(*game, std::string("result/") + c.picture), nullptr);
        EXPECT_TRUE(shows(c.why));
        EXPECT_EQ(endMessage(c.end, c.userSide), c.why);
        // Closes the app by hand so that the next row's open() starts afresh. The framework calls
        // TearDown() again after the last row, so it has to bear a second call.
        TearDown();
    }
}

TEST_F(RobotGameTest, PlayingBlackTheBoardIsTurnedAndTheEngineOpens) {
    RobotGame* game = open(board::kBlack);
    ASSERT_NE(game, nullptr);
    const app::BoardProbe* probe = game->boardProbe();
    ASSERT_NE(probe, nullptr);
    // Black's back rank is drawn at the bottom.
    EXPECT_LT(probe->cellCenterInWorld(4, 0).y, probe->cellCenterInWorld(4, 9).y);
    EXPECT_EQ(game->game().userSide(), board::kBlack);
    // Red moves first, so with the user on black the engine is already due to move.
    EXPECT_EQ(game->game().state(), GameState::Thinking);
    EXPECT_TRUE(shows("执黑"));
}

}  // namespace
}  // namespace match
