#pragma once

// The fixture of the record viewer's journeys: the settings the game list leaves for the viewer,
// scripts of tests/viewer/journeys with their ${NAME}s filled in, games of the seed library and
// a collection of our own records written into the journey server's database.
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

namespace viewer_test {

using tavlon_test::AppJourney;
using tavlon_test::Launch;
using Values = std::map<std::string, std::string>;

inline std::string fenOf(const records::ChessModel& doc) {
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
inline std::vector<std::string> mainLineFens(const std::string& record) {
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

}  // namespace viewer_test
