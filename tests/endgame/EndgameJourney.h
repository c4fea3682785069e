#pragma once

// The fixture of the endgame scenes' journeys: signed in against a real tavlon-server on the
// seed library (skipped without the reference puzzles), the puzzles read from its database, and
// scripts of tests/endgame/journeys with their ${NAME}s filled in.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "server/Sqlite.h"
#include "tests/support/AppJourney.h"

namespace endgame_test {

using tavlon_test::AppJourney;
using tavlon_test::Launch;
// The fields a script is filled in with (the fixture's own type).
using Values = std::map<std::string, std::string>;

// A puzzle of the seed library.
struct Level {
    int id = 0;
    int pid = 0;
    int level = 0;
    std::string name;
    std::string fen;
};

class EndgameJourney : public AppJourney {
  protected:
    void SetUp() override {
        if (!std::filesystem::exists(std::string(TAVLON_DATA_DIR) + "/puzzles"))
            GTEST_SKIP() << "no puzzles at " << TAVLON_DATA_DIR;
        AppJourney::SetUp();
        if (HasFatalFailure()) return;
        signIn();
    }

    std::string dbPath() const { return (dir() / "server" / "tavlon.db").string(); }

    // The level on a row of "SELECT id, pid, level, name, fen FROM endgame_levels ...".
    static Level levelOf(server::Statement& st) {
        return {static_cast<int>(st.integer(0)), static_cast<int>(st.integer(1)),
                static_cast<int>(st.integer(2)), st.text(3), st.text(4)};
    }

    // The level of collection `pid` that came from the source puzzle `sourceId`.
    Level bySource(int pid, const std::string& sourceId) {
        server::Database db(dbPath());
        auto st = db.prepare(
            "SELECT id, pid, level, name, fen FROM endgame_levels WHERE pid = ? AND source_id = ?");
        st.bind(pid).bind(sourceId);
        const Level l = st.step() ? levelOf(st) : Level{};
        EXPECT_GT(l.id, 0) << "no puzzle " << sourceId << " in collection " << pid;
        return l;
    }
    Level byLevel(int pid, int level) {
        server::Database db(dbPath());
        auto st = db.prepare(
            "SELECT id, pid, level, name, fen FROM endgame_levels WHERE pid = ? AND level = ?");
        st.bind(pid).bind(level);
        const Level l = st.step() ? levelOf(st) : Level{};
        EXPECT_GT(l.id, 0) << "no level " << level << " in collection " << pid;
        return l;
    }
    int places(int pid) {
        server::Database db(dbPath());
        auto st = db.prepare("SELECT COUNT(*) FROM endgame_levels WHERE pid = ?");
        st.bind(pid);
        return st.step() ? static_cast<int>(st.integer(0)) : 0;
    }

    void execute(const std::string& sql) {
        server::Database db(dbPath());
        EXPECT_TRUE(db.prepare(sql).run()) << sql;
    }
    // The puzzle ids the server holds as solved by the signed-in user.
    std::vector<int> solvedOnServer() {
        server::Database db(dbPath());
        auto st = db.prepare("SELECT level_id FROM endgame_solved WHERE user_id = ? ORDER BY 1");
        st.bind(std::stoll(setting("uid")));
        std::vector<int> ids;
        while (st.step()) ids.push_back(static_cast<int>(st.integer(0)));
        return ids;
    }

    // A script of tests/endgame/journeys with its ${NAME}s filled in.
    Launch run(const std::string& name, const Values& values) {
        return launchWith(std::string(TAVLON_SOURCE_DIR) + "/tests/endgame/journeys/" + name,
                          values);
    }
};

}  // namespace endgame_test
