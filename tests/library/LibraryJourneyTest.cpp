// The record library as a person goes through it: against a real tavlon-server on the seed
// library, from the home tab down to a game and back up, page by page through a long list,
// with the server stopped on the way, and with answers that are no list.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "library/ListPaging.h"
#include "server/Sqlite.h"
#include "tests/support/AppJourney.h"

namespace {

using tavlon_test::AppJourney;
using tavlon_test::Launch;

// A folder or collection as its list shows it.
struct Entry {
    std::int64_t id = 0;
    std::string name;
    // Games in a collection. For a folder it is 0, because that query selects a constant.
    int size = 0;
};

// The tests read names, rows and sizes straight from the server's database, then hand them to a
// script that drives the app and must find the same things on screen.
class LibraryJourney : public AppJourney {
  protected:
    void SetUp() override {
        AppJourney::SetUp();
        // A fatal failure in the base SetUp returns only from that function, so it is checked here
        // before signing in.
        if (HasFatalFailure()) return;
        signIn();
    }

    std::string dbPath() const { return (dir() / "server" / "tavlon.db").string(); }

    // In list order, as the server pages them.
    std::vector<Entry> folders(int category) {
        // The id settles equal sort keys, so a row number always means the same folder.
        return entries("SELECT id, name, 0 FROM folders WHERE cbl_type = ? ORDER BY sort_key, id",
                       category);
    }
    // Collections that belong to no folder are stored under folder 0, which is how category 12 is
    // read below.
    std::vector<Entry> collections(int category, std::int64_t folder) {
        return entries(
            "SELECT id, name, size FROM collections WHERE cbl_type = ? AND folder_id = ? "
            "ORDER BY sort_key, id",
            category, folder);
    }
    // The second lines of a collection's games, in order.
    std::vector<std::string> titles(std::int64_t collection) {
        // Opens its own connection for each call. If the database cannot be read, the list is
        // empty.
        server::Database db(dbPath());
        auto st = db.prepare(
            "SELECT g.title FROM collection_games cg JOIN games g ON g.id = cg.game_id "
            "WHERE cg.collection_id = ? ORDER BY cg.position");
        st.bind(collection);
        std::vector<std::string> out;
        while (db.ok() && st.step()) out.push_back(st.text(0));
        return out;
    }

    // Runs one script from the journeys directory. The values are what the script needs by name,
    // and extra holds further launch options such as "--size".
    Launch run(const std::string& name, const Values& values,
               const std::vector<std::string>& extra = {}) {
        return launchWith(std::string(TAVLON_SOURCE_DIR) + "/tests/library/journeys/" + name,
                          values, extra);
    }

    // The folder of category 1 with the most collections, and its row.
    std::optional<std::pair<int, Entry>> busiestFolder() {
        // Strictly greater, so the first folder wins a tie and one without collections is never
        // chosen. The result is empty if no folder has any, and otherwise the tests may use the
        // front of its collection list. The int is the row, counted from 0.
        const auto list = folders(1);
        std::optional<std::pair<int, Entry>> best;
        std::size_t most = 0;
        for (std::size_t i = 0; i < list.size(); ++i) {
            const std::size_t n = collections(1, list[i].id).size();
            if (n > most) {
                most = n;
                best = {static_cast<int>(i), list[i]};
            }
        }
        return best;
    }

  private:
    // Binds the values in the order they are passed, each widened to 64 bits. The query must
    // select id, name and size in that order.
    template <class... Ints>
    std::vector<Entry> entries(const char* sql, Ints... values) {
        server::Database db(dbPath());
        auto st = db.prepare(sql);
        (st.bind(static_cast<std::int64_t>(values)), ...);
        std::vector<Entry> out;
        while (db.ok() && st.step())
            out.push_back({st.integer(0), st.text(1), static_cast<int>(st.integer(2))});
        return out;
    }
};

// The first few characters of a name (whole code points), enough to find its row.
std::string start(const std::string& name, std::size_t characters = 4) {
    std::size_t at = 0;
    for (std::size_t n = 0; at < name.size() && n < characters; ++n) {
        // Steps over the first byte of a character, then over the continuation bytes, which have
        // the form 10xxxxxx. For a three-byte Chinese character at goes from 0 to 1 and then to 3,
        // so the cut never falls inside it.
        ++at;
        while (at < name.size() && (static_cast<unsigned char>(name[at]) & 0xC0) == 0x80) ++at;
    }
    return name.substr(0, at);
}

// GTEST_SKIP returns from the function it stands in, so use this directly in a test body. The code
// after it may then rely on the condition.
#define REQUIRE_LIBRARY(x) \
    if (!(x)) GTEST_SKIP() << "the seed library is not there (no reference data)"

TEST_F(LibraryJourney, DownToAGameAndBackUpEachListWhereItWasLeft) {
    const auto folder = busiestFolder();
    REQUIRE_LIBRARY(folder);
    const auto cols = collections(1, folder->second.id);
    int row = -1;
    // Takes the first large enough collection on the first page, so its row is there without
    // loading a second one. At least 45 games are asked for because the script needs the title at
    // index 40.
    for (std::size_t i = 0; i < cols.size() && i < library::kListPageSize; ++i)
        if (cols[i].size >= 45) {
            row = static_cast<int>(i);
            break;
        }
    ASSERT_GE(row, 0) << "no collection of 45 games in " << folder->second.name;
    const Entry& col = cols[static_cast<std::size_t>(row)];
    const auto games = titles(col.id);
    // The local variable hides the method of the same name, hence this->run.
    const auto run =
        this->run("browse.script", {{"FOLDER", folder->second.name},
                                    {"FOLDER_ROW", std::to_string(folder->first)},
                                    {"FOLDER_ID", std::to_string(folder->second.id)},
                                    {"LAST_FOLDER_ROW", std::to_string(folders(1).size() - 1)},
                                    {"COLLECTION_ROW", std::to_string(row)},
                                    {"COLLECTION", col.name},
                                    {"COLLECTION_ID", std::to_string(col.id)},
                                    {"SIZE", std::to_string(col.size)},
                                    {"TITLE_3", games.at(3)},
                                    {"TITLE_40", games.at(40)}});
    EXPECT_TRUE(run) << run;
}

TEST_F(LibraryJourney, ALongListComesPageByPageAndReopensFarDown) {
    const auto folder = busiestFolder();
    REQUIRE_LIBRARY(folder);
    const auto cols = collections(1, folder->second.id);
    // The middle of the second page: with 20 rows a page it would be row 30, while the second page
    // holds rows 20 to 39. The assertion below makes sure that the row exists.
    const int far = library::kListPageSize + library::kListPageSize / 2;
    ASSERT_GT(static_cast<int>(cols.size()), far) << "no folder holds two pages";
    const auto run = this->run("paging.script",
                               {{"FOLDER", folder->second.name},
                                {"FOLDER_ROW", std::to_string(folder->first)},
                                {"PAGE_SIZE", std::to_string(library::kListPageSize)},
                                {"FAR_ROW", std::to_string(far)},
                                {"FAR_START", start(cols[static_cast<std::size_t>(far)].name, 8)}});
    EXPECT_TRUE(run) << run;
    // Both visits asked for the first page and the second, one at a time.
    EXPECT_GE(requests("/api/getCblList"), 4);
}

TEST_F(LibraryJourney, ACategoryWithoutFoldersOpensItsCollections) {
    const auto cols = collections(12, 0);
    REQUIRE_LIBRARY(!cols.empty());
    const auto run = this->run("straight_to_collections.script",
                               {{"FIRST_COLLECTION", start(cols.front().name)}});
    EXPECT_TRUE(run) << run;
}

// The script gets the first collection and its first game, so it can check that the lists fill
// again after the retry.
TEST_F(LibraryJourney, TheServerStopsMidWayAndRetryWorksOnceItIsBack) {
    const auto folder = busiestFolder();
    REQUIRE_LIBRARY(folder);
    const auto cols = collections(1, folder->second.id);
    const auto run =
        this->run("server_down.script", {{"FOLDER", folder->second.name},
                                         {"FOLDER_ROW", std::to_string(folder->first)},
                                         {"FIRST_COLLECTION", start(cols.front().name)},
                                         {"FIRST_TITLE", titles(cols.front().id).front()}});
    EXPECT_TRUE(run) << run;
}

TEST_F(LibraryJourney, AnswersThatAreNoListSaySoAndBackStillWorks) {
    // cblIndex takes a collection's id, as in the marked game test below. The value is set before
    // the launch, so the app starts with it.
    preset("cblIndex", "999999");
    auto run = this->run("refused.script", {});
    EXPECT_TRUE(run) << run;
    // A category the server holds no folders for.
    preset("cblType", "2");
    run = this->run("empty.script", {});
    EXPECT_TRUE(run) << run;
}

TEST_F(LibraryJourney, AMarkedGameCarriesTheFeatherIntoTheViewer) {
    const auto cols = collections(12, 0);
    REQUIRE_LIBRARY(!cols.empty());
    {
        server::Database db(dbPath());
        // Joins every user with the one game at position 2, so the signed-in user has the mark
        // whatever their id. The inner scope closes this connection before the app is launched.
        auto mark = db.prepare(
            "INSERT INTO marks(user_id, game_id, marked_at) SELECT u.id, cg.game_id, 0 FROM users "
            "u, collection_games cg WHERE cg.collection_id = ? AND cg.position = 2");
        mark.bind(cols.front().id);
        ASSERT_TRUE(mark.run()) << db.lastError();
    }
    preset("cblIndex", std::to_string(cols.front().id));
    // Positions count from 0, so the game marked at position 2 is the title at index 2.
    const auto run = this->run("marked.script", {{"TITLE_2", titles(cols.front().id).at(2)}});
    EXPECT_TRUE(run) << run;
}

// Each list at a phone's size and at twice that, where the large pictures are drawn.
class LibraryAtSize : public LibraryJourney, public ::testing::WithParamInterface<const char*> {};

TEST_P(LibraryAtSize, EveryListShowsItsRows) {
    const auto folder = busiestFolder();
    REQUIRE_LIBRARY(folder);
    const auto cols = collections(1, folder->second.id);
    // Finds the first collection with at least 10 games, or stops at the last one if none is that
    // large. Sizes of 4, 7 and 12 give row 2. The list is not empty, because busiestFolder
    // returned a folder.
    int marked = 0;
    while (marked + 1 < static_cast<int>(cols.size()) && cols[marked].size < 10) ++marked;
    {
        server::Database db(dbPath());
        // Marks two games near the top for every user, so the list shows rows with and without a
        // mark.
        auto mark = db.prepare(
            "INSERT INTO marks(user_id, game_id, marked_at) SELECT u.id, cg.game_id, 0 FROM users "
            "u, collection_games cg WHERE cg.collection_id = ? AND cg.position IN (1, 4)");
        mark.bind(cols[static_cast<std::size_t>(marked)].id);
        ASSERT_TRUE(mark.run()) << db.lastError();
    }
    const auto run = this->run("shots.script",
                               {{"FOLDER", folder->second.name},
                                {"FOLDER_ROW", std::to_string(folder->first)},
                                {"COLLECTION_ROW", std::to_string(marked)}},
                               {"--size", GetParam()});
    EXPECT_TRUE(run) << run;
}

INSTANTIATE_TEST_SUITE_P(Sizes, LibraryAtSize, ::testing::Values("540x960", "1080x1920"),
                         [](const auto& info) {
                             // Names each run after its size, so "540x960" appears as 540_960 in
                             // the test's name.
                             std::string name = info.param;
                             std::replace(name.begin(), name.end(), 'x', '_');
                             return name;
                         });

}  // namespace
