// The record viewer as a person uses it: opened the way the game list opens it, against a real
// tavlon-server on the seed library, and on a collection of our own records (alternatives,
// comments, a refused move, a broken record) written into that server's database.

#include "tests/viewer/ViewerJourney.h"

namespace {

using namespace viewer_test;

TEST_F(ViewerJourney, StepsToTheEndWithNextAndBackWithPrevious) {
    SEED_GAME_OR_SKIP(game, shortSeedGame());
    const auto fens = mainLineFens(game->record);
    const int plies = static_cast<int>(fens.size()) - 1;
    listOpens(*game);
    const Launch r = run("step_to_end.script", {{"PLIES", std::to_string(plies)},
                                                {"ROWS", std::to_string(plies + 1)},
                                                {"START", fens.front()},
                                                {"END", fens.back()}});
    ASSERT_TRUE(r) << r;
    EXPECT_EQ(requests("/api/getCbrInfo"), 1);
    EXPECT_EQ(setting("cbrIndex"), std::to_string(game->position));
}

TEST_F(ViewerJourney, JumpsByTappingTrunkRows) {
    SEED_GAME_OR_SKIP(game, shortSeedGame());
    const auto fens = mainLineFens(game->record);
    listOpens(*game);
    const Launch r =
        run("trunk_jump.script",
            {{"ROWS", std::to_string(fens.size())}, {"FEN10", fens.at(10)}, {"FEN3", fens.at(3)}});
    ASSERT_TRUE(r) << r;
}

TEST_F(ViewerJourney, AutoPlayStepsEveryTwoSeconds) {
    SEED_GAME_OR_SKIP(game, shortSeedGame());
    const auto fens = mainLineFens(game->record);
    listOpens(*game);
    const Launch r =
        run("auto_play.script", {{"ROWS", std::to_string(fens.size())}, {"FEN5", fens.at(5)}});
    ASSERT_TRUE(r) << r;
}

// Three research moves from the position after two plies: the first legal move each time.
TEST_F(ViewerJourney, ResearchMovesUndoOneUndoAllAndLeave) {
    SEED_GAME_OR_SKIP(game, shortSeedGame());
    const auto fens = mainLineFens(game->record);
    Values values{{"FEN2", fens.at(2)}, {"ROWS", std::to_string(fens.size())}};
    board::Position p = board::parseFen(fens.at(2)).value();
    // After two plies and after two research moves the same side moves; after three the other.
    values["TURN2"] = p.turn == board::kRed ? "w" : "b";
    values["TURN3"] = p.turn == board::kRed ? "b" : "w";
    for (int i = 1; i <= 3; ++i) {
        const board::Move m = board::legalMoves(p.grid, p.turn).front();
        const std::string n = std::to_string(i);
        values["FROM" + n] = std::to_string(m.fromCol) + " " + std::to_string(m.fromRow);
        values["TO" + n] = std::to_string(m.toCol) + " " + std::to_string(m.toRow);
        board::Rules(p.grid, p.turn).move(m.fromCol, m.fromRow, m.toCol, m.toRow);
        values["AFTER" + n] = board::formatFen(p);
    }
    listOpens(*game);
    const Launch r = run("research.script", values);
    ASSERT_TRUE(r) << r;
}

TEST_F(ViewerJourney, OnATurnedBoardTheLowerLeftPieceIsTheGridsTopRight) {
    SEED_GAME_OR_SKIP(game, shortSeedGame());
    listOpens(*game);
    const Launch r = run("turned_board.script");
    ASSERT_TRUE(r) << r;
}

TEST_F(ViewerJourney, MarksAndUnmarksTheGameOnTheServer) {
    SEED_GAME_OR_SKIP(game, seedGame(3, 1));
    listOpens(*game);
    ASSERT_EQ(marks(), 0);
    const Launch marking = run("mark.script", {{"TOAST", "已标记此局！"}});
    ASSERT_TRUE(marking) << marking;
    EXPECT_EQ(marks(), 1);
    EXPECT_EQ(setting("isMark"), "1");
    const Launch unmarking = run("mark.script", {{"TOAST", "已删除标记！"}});
    ASSERT_TRUE(unmarking) << unmarking;
    EXPECT_EQ(marks(), 0);
    EXPECT_EQ(requests("/api/operMyLabel"), 2);

    // The mark of another game comes from the server, not from the game the list opened.
    const Launch following =
        run("mark_follows_game.script", {{"NEXT", std::to_string(game->position + 2)}});
    ASSERT_TRUE(following) << following;
    EXPECT_EQ(marks(), 1);
}

TEST_F(ViewerJourney, PreviousAndNextGameStopAtTheCollectionsEnds) {
    SEED_GAME_OR_SKIP(first, seedGame(3, 0));
    listOpens(*first);
    const Values values{{"SIZE", std::to_string(first->size)},
                        {"LAST", std::to_string(first->size)},
                        {"BEFORE_LAST", std::to_string(first->size - 1)}};
    const Launch atFirst = run("first_game.script", values);
    ASSERT_TRUE(atFirst) << atFirst;
    // The first game, the second and back: no request for a game before the first.
    EXPECT_EQ(requests("/api/getCbrInfo"), 3);

    SEED_GAME_OR_SKIP(last, seedGame(3, -1));
    listOpens(*last);
    const Launch atLast = run("last_game.script", values);
    ASSERT_TRUE(atLast) << atLast;
    EXPECT_EQ(requests("/api/getCbrInfo"), 5) << "none for a game after the last";
}

TEST_F(ViewerJourney, ARecordThatCannotBeShownSaysSoAndBackLeaves) {
    listOpens(fixtureGame(2));
    const Launch broken = run("cannot_show.script", {{"MESSAGE", "棋谱缺少完整的棋盘"}});
    ASSERT_TRUE(broken) << broken;
    // A game the collection does not have: the server refuses it.
    preset("cbrIndex", "99");
    const Launch missing = run("cannot_show.script", {{"MESSAGE", "未能打开这局棋谱"}});
    ASSERT_TRUE(missing) << missing;
}

// Journeys on our own collection: which game the list opens, and the script.
struct OwnRecord {
    const char* name;
    int game;
    const char* script;
};

class OwnRecordJourney : public ViewerJourney, public ::testing::WithParamInterface<OwnRecord> {};

TEST_P(OwnRecordJourney, Runs) {
    listOpens(fixtureGame(GetParam().game));
    const Launch r = run(GetParam().script);
    ASSERT_TRUE(r) << r;
}

INSTANTIATE_TEST_SUITE_P(
    Viewer, OwnRecordJourney,
    ::testing::Values(OwnRecord{"ChoosesAnAlternativeAndReadsComments", 0, "study.script"},
                      OwnRecord{"ARefusedMoveEndsTheRecordThere", 1, "refused_move.script"},
                      OwnRecord{"BackLeavesEachModeBeforeTheScene", 0, "back_by_mode.script"},
                      OwnRecord{"ADrawEndsWithADialogThatSaysSo", 3, "draw.script"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
