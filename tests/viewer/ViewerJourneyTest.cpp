// The record viewer as a person uses it: opened the way the game list opens it, against a real
// tavlon-server on the seed library, and on a collection of our own records (alternatives,
// comments, a refused move, a broken record) written into that server's database.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <optional>
#include <sstream>

#include "board/PositionText.h"
#include "board/Rules.h"
#include "records/RecordWriter.h"
#include "server/Compression.h"
#include "server/LibraryWriter.h"
#include "server/Sqlite.h"
#include "tests/support/AppJourney.h"
#include "tests/viewer/StudyRecords.h"
#include "viewer/RecordCursor.h"
#include "viewer/RecordLoad.h"

namespace {

using tavlon_test::AppJourney;
using tavlon_test::Launch;
using Values = std::map<std::string, std::string>;

std::string fenOf(const records::ChessModel& doc) {
    return board::formatFen({doc.getMap(), doc.getTurn()});
}

// A game of the library and what the scripts check of it.
struct Game {
    std::int64_t collection = 0;
    int position = 0;
    int size = 0;
    std::string title;
    std::string record;
};

class ViewerJourney : public AppJourney {
  protected:
    void SetUp() override {
        AppJourney::SetUp();
        if (HasFatalFailure()) return;
        signIn();
    }

    std::string dbPath() const { return (dir() / "server" / "tavlon.db").string(); }

    // What the game list stores before it opens the viewer.
    void listOpens(const Game& g, bool marked = false) {
        preset("cblIndex", std::to_string(g.collection));
        preset("cbrIndex", std::to_string(g.position));
        preset("cblSize", std::to_string(g.size));
        preset("mtitle", g.title);
        preset("isMark", marked ? "1" : "0");
        opened_ = g;
    }

    // A script of tests/viewer/journeys with its ${NAME}s filled in; ${GAME} and ${SIZE} are
    // the counter of the game the list opened ("3/200").
    Launch run(const std::string& name, Values values = {}) {
        values.try_emplace("GAME", std::to_string(opened_.position + 1));
        values.try_emplace("SIZE", std::to_string(opened_.size));
        return launchWith(std::string(TAVLON_SOURCE_DIR) + "/tests/viewer/journeys/" + name, values);
    }

    // A game of the seed library: of the first collection by id with at least `minSize`
    // games, the one at `position` (negative: from the end), or none without the library.
    std::optional<Game> seedGame(int minSize, int position) {
        server::Database db(dbPath());
        auto c = db.prepare("SELECT id, name, size FROM collections WHERE size >= ? ORDER BY id");
        c.bind(minSize);
        if (!db.ok() || !c.step()) return std::nullopt;
        Game g{c.integer(0), 0, static_cast<int>(c.integer(2)), c.text(1), {}};
        g.position = position >= 0 ? position : g.size + position;
        auto r = db.prepare(
            "SELECT g.record, g.record_size FROM collection_games cg JOIN games g ON "
            "g.id = cg.game_id WHERE cg.collection_id = ? AND cg.position = ?");
        r.bind(g.collection).bind(g.position);
        if (!r.step()) return std::nullopt;
        g.record =
            server::decompressText(r.blob(0), static_cast<std::size_t>(r.integer(1))).value_or("");
        return g;
    }

    // The shortest game of the library from the standard start, short enough to step through.
    std::optional<Game> shortSeedGame() {
        server::Database db(dbPath());
        auto st = db.prepare(
            "SELECT cg.collection_id, cg.position, c.size, c.name, g.record, g.record_size "
            "FROM collection_games cg JOIN games g ON g.id = cg.game_id JOIN collections c ON "
            "c.id = cg.collection_id WHERE g.plies BETWEEN 12 AND 40 AND c.size >= 3 "
            "AND cg.position > 0 AND cg.position + 1 < c.size ORDER BY g.plies, g.id LIMIT 50");
        while (db.ok() && st.step()) {
            Game g{st.integer(0),
                   static_cast<int>(st.integer(1)),
                   static_cast<int>(st.integer(2)),
                   st.text(3),
                   {}};
            g.record = server::decompressText(st.blob(4), static_cast<std::size_t>(st.integer(5)))
                           .value_or("");
            const auto doc = viewer::openRecord(g.record);
            if (doc && doc.value()->getMap() == board::startGrid()) return g;
        }
        return std::nullopt;
    }

    // Our own collection: the study game, it with a refused fifth move, a record without a
    // board, and a short draw. Answers its id.
    std::int64_t addFixtureCollection() {
        server::LibraryWriter writer(dbPath());
        EXPECT_TRUE(writer.ok()) << writer.error();
        EXPECT_TRUE(writer.begin());
        const auto id = writer.collection(3, 0, "查看器测试", 9999);
        EXPECT_TRUE(id.has_value());
        records::RecordBuilder draw;
        draw.model().setResult(3);
        viewer_test::play(draw, {"h2e2", "h9g7", "h0g2", "i9h9"});
        const std::string records[] = {records::writeRecordJson(*viewer_test::studyRecord()),
                                       records::writeRecordJson(*viewer_test::refusedRecord(5)),
                                       R"({"title":"残缺","turn":1})",
                                       records::writeRecordJson(*draw.finish())};
        for (std::size_t i = 0; i < std::size(records); ++i) {
            const auto game = writer.game("viewer-fixture-" + std::to_string(i), "对局研习示例",
                                          "示例" + std::to_string(i), 6, records[i]);
            EXPECT_TRUE(game && writer.addToCollection(*id, *game));
        }
        EXPECT_TRUE(writer.commit()) << writer.error();
        return id.value_or(0);
    }

    Game fixtureGame(int position) {
        return {addFixtureCollection(), position, 4, "查看器测试", {}};
    }

    Game opened_;

    int marks() {
        server::Database db(dbPath());
        auto st = db.prepare("SELECT COUNT(*) FROM marks");
        return st.step() ? static_cast<int>(st.integer(0)) : -1;
    }
};

// The positions of a record's main line, ply by ply, as FEN.
std::vector<std::string> mainLineFens(const std::string& record) {
    auto doc = viewer::openRecord(record);
    std::vector<std::string> fens;
    if (!doc) return fens;
    viewer::RecordCursor cursor(*doc.value());
    fens.push_back(fenOf(*doc.value()));
    while (!cursor.atEnd()) {
        cursor.stepForward();
        fens.push_back(fenOf(*doc.value()));
    }
    return fens;
}

#define SEED_GAME_OR_SKIP(var, expr) \
    auto var = (expr);               \
    if (!var) GTEST_SKIP() << "no reference data: the seed library is empty"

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
