// The tab container, the account page and its dialogs, as a person goes through them, against
// a real server whose database the tests read.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "server/Sqlite.h"
#include "tests/support/AppJourney.h"

namespace {

using tavlon_test::AppJourney;

// The journey server's database, opened beside the running server, with the statements the
// tests write checked as they go.
class ServerDatabase {
  public:
    explicit ServerDatabase(const std::filesystem::path& file) : db_(file.string()) {
        if (!db_.ok()) ADD_FAILURE() << "cannot open " << file << ": " << db_.error();
    }
    void exec(const std::string& sql) {
        if (!db_.exec(sql.c_str())) ADD_FAILURE() << sql << ": " << db_.error();
    }
    std::int64_t number(const std::string& sql) {
        auto st = db_.prepare(sql);
        if (st.step()) return st.integer(0);
        ADD_FAILURE() << sql << ": " << (st.failed() ? st.error() : "no row");
        return -1;
    }

  private:
    server::Database db_;
};

class TabsJourney : public AppJourney {
  protected:
    ServerDatabase database() { return ServerDatabase(dir() / "server" / "tavlon.db"); }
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
    // The desktop host put each share where it can be pasted, and opened the rating page for the
    // tab and for its page's button.
    EXPECT_EQ(occurrences(run.output, "[host] share to chat: 棋友甲 "), 1) << run;
    EXPECT_EQ(occurrences(run.output, "[host] share to timeline: 棋友甲 "), 1) << run;
    EXPECT_EQ(occurrences(run.output, "[host] open page: "), 2) << run;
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

// The screens at a middle-sized and a large phone, for the eye (TAVLON_JOURNEY_SHOTS keeps
// them).
class TabsAtSize : public TabsJourney, public ::testing::WithParamInterface<const char*> {};

TEST_P(TabsAtSize, EveryScreenDraws) {
    signIn();
    const auto run = launch("screens.script", {"--size", GetParam()});
    ASSERT_TRUE(run) << run;
    for (const char* name :
         {"menu.png", "exit-dialog.png", "tab1-home.png", "tab2-share-dialog.png", "tab3.png",
          "tab4-introduction.png", "tab5-account.png", "tab5-cancel-dialog.png"})
        EXPECT_TRUE(std::filesystem::exists(dir() / "shots" / name)) << name;
}

INSTANTIATE_TEST_SUITE_P(Sizes, TabsAtSize, ::testing::Values("540x960", "1080x1920"),
                         [](const auto& info) {
                             std::string name = info.param;
                             std::replace(name.begin(), name.end(), 'x', '_');
                             return name;
                         });

}  // namespace
