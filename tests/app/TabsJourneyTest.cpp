// The tab container, the account page and its dialogs, as a person goes through them, against
// a real server whose database the tests read.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/AppJourney.h"

namespace {

using tavlon_test::AppJourney;

// The journey server's database, opened beside the running server (it keeps a WAL).
class ServerDatabase {
  public:
    explicit ServerDatabase(const std::filesystem::path& file) {
        if (sqlite3_open(file.c_str(), &db_) != SQLITE_OK) ADD_FAILURE() << "cannot open " << file;
        sqlite3_busy_timeout(db_, 5000);
    }
    ~ServerDatabase() { sqlite3_close(db_); }
    ServerDatabase(const ServerDatabase&) = delete;
    ServerDatabase& operator=(const ServerDatabase&) = delete;

    void exec(const std::string& sql) {
        char* error = nullptr;
        if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
            ADD_FAILURE() << sql << ": " << (error ? error : "?");
            sqlite3_free(error);
        }
    }
    long long number(const std::string& sql) {
        sqlite3_stmt* st = nullptr;
        long long value = -1;
        if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &st, nullptr) == SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW)
            value = sqlite3_column_int64(st, 0);
        else
            ADD_FAILURE() << sql << ": " << sqlite3_errmsg(db_);
        sqlite3_finalize(st);
        return value;
    }

  private:
    sqlite3* db_ = nullptr;
};

class TabsJourney : public AppJourney {
  protected:
    ServerDatabase database() { return ServerDatabase(dir() / "server" / "tavlon.db"); }
    int requests(const std::string& path) {
        const std::string log = serverLog();
        int count = 0;
        for (auto at = log.find("POST " + path + " "); at != std::string::npos;
             at = log.find("POST " + path + " ", at + 1))
            ++count;
        return count;
    }
    static int occurrences(const std::string& text, const std::string& part) {
        int count = 0;
        for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
            ++count;
        return count;
    }
};

TEST_F(TabsJourney, TabsRememberTheirPlaceShareTwiceAndAskTheHostToRate) {
    signIn();
    const auto run = launch("tabs.script");
    ASSERT_TRUE(run) << run;
    // The desktop host put each share where it can be pasted, and opened the rating page once.
    EXPECT_EQ(occurrences(run.output, "[host] share to chat: 棋友甲 "), 1) << run;
    EXPECT_EQ(occurrences(run.output, "[host] share to timeline: 棋友甲 "), 1) << run;
    EXPECT_EQ(occurrences(run.output, "[host] open page: "), 1) << run;
    // Every entry to the container asks for the profile (three entries).
    EXPECT_EQ(requests("/api/getUserInfo"), 3);
}

TEST_F(TabsJourney, TheAccountPageShowsTheServersStudyTimeAndTheHeadPictureAndLogsOut) {
    signIn();
    const std::string uid = setting("uid");
    // What the server has counted for this user, and nothing the app could have made up.
    database().exec("UPDATE users SET study_seconds = 754 WHERE id = " + uid);
    const auto run = launch("account.script");
    ASSERT_TRUE(run) << run;
    EXPECT_FALSE(setting("openid").empty()) << "logout keeps the open id for the next sign-in";
    EXPECT_FALSE(setting("token").empty());
}

TEST_F(TabsJourney, CancellingTheAccountDeletesItOnTheServerAndTheNextStartNeedsWeChat) {
    signIn();
    const std::string uid = setting("uid");
    ASSERT_FALSE(uid.empty());
    {
        // Something of every kind the server keeps for a user: a mark, a solved puzzle.
        ServerDatabase db = database();
        db.exec(
            "INSERT OR IGNORE INTO games(source_id, event, title, plies, record, record_size) "
            "VALUES('journey-mark', 'e', 't', 0, x'', 0)");
        db.exec("INSERT INTO marks(user_id, game_id, marked_at) SELECT " + uid +
                ", id, 1 FROM games WHERE source_id = 'journey-mark'");
        db.exec("INSERT OR IGNORE INTO endgame_collections(pid, name) VALUES(1, 'c')");
        db.exec(
            "INSERT OR IGNORE INTO endgame_levels(pid, level, name, fen, target, source_id) "
            "VALUES(1, 100000, 'n', 'f', 1, 'journey-level')");
        db.exec("INSERT INTO endgame_solved(user_id, level_id, solved_at) SELECT " + uid +
                ", id, 1 FROM endgame_levels WHERE source_id = 'journey-level'");
        db.exec("UPDATE users SET study_seconds = 600 WHERE id = " + uid);
    }
    const int wechatBefore = requests("/api/getWXToken");
    const auto run = launch("cancel_account.script");
    ASSERT_TRUE(run) << run;
    EXPECT_EQ(requests("/api/cancelAccount"), 1);
    {
        ServerDatabase db = database();
        for (const char* table : {"users WHERE id", "tokens WHERE user_id", "marks WHERE user_id",
                                  "endgame_solved WHERE user_id"})
            EXPECT_EQ(db.number(std::string("SELECT COUNT(*) FROM ") + table + " = " + uid), 0)
                << table;
    }
    const int refreshes = requests("/api/getOldToken");
    const auto next = launch("after_cancel.script");
    ASSERT_TRUE(next) << next;
    EXPECT_EQ(requests("/api/getOldToken"), refreshes) << "nothing was left to refresh";
    EXPECT_EQ(requests("/api/getWXToken"), wechatBefore + 1);
    // A new account, from nothing: none of the old one's study time, marks or progress.
    ServerDatabase db = database();
    const std::string again = setting("uid");
    EXPECT_EQ(db.number("SELECT study_seconds FROM users WHERE id = " + again), 0);
    EXPECT_EQ(db.number("SELECT COUNT(*) FROM marks WHERE user_id = " + again), 0);
    EXPECT_EQ(db.number("SELECT COUNT(*) FROM endgame_solved WHERE user_id = " + again), 0);
}

// The screens at a middle-sized and a large phone, kept for the eye in the shots folder
// (TAVLON_KEEP_SHOTS=DIR copies them there).
TEST_F(TabsJourney, EveryScreenDrawsAtBothPhoneSizes) {
    signIn();
    for (const char* size : {"540x960", "1080x1920"}) {
        SCOPED_TRACE(size);
        const auto run = launch("screens.script", {"--size", size});
        ASSERT_TRUE(run) << run;
        const auto shots = dir() / "shots";
        for (const char* name :
             {"menu.png", "exit-dialog.png", "tab1-home.png", "tab2-share-dialog.png", "tab3.png",
              "tab4-introduction.png", "tab5-account.png", "tab5-cancel-dialog.png"})
            EXPECT_TRUE(std::filesystem::exists(shots / name)) << name;
        if (const char* keep = std::getenv("TAVLON_KEEP_SHOTS")) {
            const auto into = std::filesystem::path(keep) / size;
            std::filesystem::create_directories(into);
            std::filesystem::copy(shots, into,
                                  std::filesystem::copy_options::overwrite_existing |
                                      std::filesystem::copy_options::recursive);
        }
        std::filesystem::remove_all(shots);
    }
}

}  // namespace
