// The seed import on the first games of the real reference data.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ServerFixture.h"
#include "net/LibraryCategories.h"
#include "server/SeedImport.h"

namespace server::testing {
namespace {

constexpr std::size_t kSubset = 200;

bool haveData() {
    return std::filesystem::exists(std::string(TAVLON_DATA_DIR) + "/games/ccpd_master_iccs.txt");
}

std::int64_t count(Database& db, const char* sql) {
    auto st = db.prepare(sql);
    return st.step() ? st.integer(0) : -1;
}

class ImportTest : public BackendTest {};
TAVLON_ON_EVERY_BACKEND(ImportTest);

TEST_P(ImportTest, SubsetFillsEveryCategoryAndTheSixEndgameCollectionsIdempotently) {
    if (!haveData()) GTEST_SKIP() << "reference data not found at " << TAVLON_DATA_DIR;
    const std::string& path = location();
    const auto first = importSeed(path, {TAVLON_DATA_DIR, kSubset});
    ASSERT_TRUE(first) << first.error();
    EXPECT_EQ(first->refused, 0);
    EXPECT_GT(first->games, static_cast<int>(kSubset));  // games plus positions
    EXPECT_GT(first->endgameLevels, 1000);

    Database db(path);
    EXPECT_EQ(count(db, "SELECT COUNT(*) FROM categories"), 12);
    EXPECT_EQ(count(db, "SELECT COUNT(DISTINCT pid) FROM endgame_levels"), 6);
    EXPECT_EQ(count(db, "SELECT COUNT(*) FROM endgame_levels WHERE pid = 1"), 531);
    // Within a collection the ids follow the levels without a gap.
    EXPECT_EQ(count(db,
                    "SELECT COUNT(*) FROM (SELECT pid FROM endgame_levels GROUP BY pid "
                    "HAVING MAX(id) - MIN(id) + 1 != COUNT(*) OR MIN(level) != 1 "
                    "OR MAX(level) != COUNT(*)) AS gaps"),
              0);
    // No collection holds one position twice (the sources file some under several games).
    EXPECT_EQ(count(db,
                    "SELECT COUNT(*) FROM (SELECT pid, fen FROM endgame_levels GROUP BY pid, fen "
                    "HAVING COUNT(*) > 1) AS repeats"),
              0);
    EXPECT_GT(first->endgameRepeatsDropped, 0);
    // Every puzzle has red to move, as the play scene always starts with red.
    EXPECT_EQ(count(db, "SELECT COUNT(*) FROM endgame_levels WHERE fen NOT LIKE '% w %'"), 0);
    EXPECT_EQ(count(db,
                    "SELECT COUNT(*) FROM collections c WHERE NOT EXISTS "
                    "(SELECT 1 FROM collection_games g WHERE g.collection_id = c.id)"),
              0);
    // The first games of the data are filed by player: they open folders of category 8.
    EXPECT_GT(count(db, "SELECT COUNT(*) FROM folders WHERE cbl_type = 8"), 0);
    EXPECT_EQ(count(db,
                    "SELECT COUNT(*) FROM collections WHERE folder_id != 0 AND folder_id "
                    "NOT IN (SELECT id FROM folders)"),
              0);
    // Every game is listed by its event and by both sides and the result, in tidy text.
    EXPECT_EQ(count(db,
                    "SELECT COUNT(*) FROM games WHERE event = '' OR title LIKE ' %' "
                    "OR title LIKE '% ' OR event LIKE '%  %' OR title LIKE '%  %'"),
              0);
    const std::int64_t games = count(db, "SELECT COUNT(*) FROM games");
    const std::int64_t links = count(db, "SELECT COUNT(*) FROM collection_games");
    const std::int64_t maxId = count(db, "SELECT MAX(id) FROM games");

    const auto again = importSeed(path, {TAVLON_DATA_DIR, kSubset});
    ASSERT_TRUE(again) << again.error();
    EXPECT_EQ(again->endgameLevels, 0);
    EXPECT_EQ(again->endgameCollectionsSkipped, 6);
    EXPECT_EQ(count(db, "SELECT COUNT(*) FROM games"), games);
    EXPECT_EQ(count(db, "SELECT COUNT(*) FROM collection_games"), links);
    EXPECT_EQ(count(db, "SELECT MAX(id) FROM games"), maxId);
}

// Positions from games, three of them one position: twice as filed, once with black to move
// (turned round, it is the same puzzle for red). The collection keeps the first and its ids
// stay consecutive.
TEST_P(ImportTest, AnEndgameCollectionKeepsARepeatedPositionOnce) {
    const TempDir& dir = this->dir();
    std::filesystem::create_directories(dir.path() + "/data/puzzles");
    const char* header = "id\tfen\tside\tresult\tplies\tline\tevent\tred\tblack\tpath\n";
    const std::string red = "3k5/9/9/9/9/9/9/9/4R4/5K3 w - - 0 1";
    const std::string black = "3k5/4r4/9/9/9/9/9/9/9/5K3 b - - 0 1";  // red's, turned round
    const std::string other = "3k5/9/9/9/9/9/9/9/4N4/5K3 w - - 0 1";
    {
        std::ofstream tsv(dir.path() + "/data/puzzles/ccpd_endgame_positions.tsv");
        tsv << header;
        const std::string rows[][3] = {{"eg-1", red, "1-0"},
                                       {"eg-2", red, "1-0"},
                                       {"eg-3", other, "1-0"},
                                       {"eg-4", black, "0-1"}};
        for (const auto& [id, fen, result] : rows)
            tsv << id << "\t" << fen << "\t-\t" << result << "\t1\t-\t" << id << "\t-\t-\t殺局/"
                << id << ".pgn\n";
    }
    const std::string& path = location();
    const auto report = importSeed(path, {dir.path() + "/data", 0});
    ASSERT_TRUE(report) << report.error();
    EXPECT_EQ(report->endgameRepeatsDropped, 2);

    Database db(path);
    auto st = db.prepare("SELECT id, level, source_id FROM endgame_levels ORDER BY id");
    std::vector<std::string> levels;
    std::int64_t firstId = -1;
    while (st.step()) {
        if (firstId < 0) firstId = st.integer(0);
        levels.push_back(std::to_string(st.integer(0) - firstId) + " " +
                         std::to_string(st.integer(1)) + " " + st.text(2));
    }
    EXPECT_EQ(levels, (std::vector<std::string>{"0 1 eg-1", "1 2 eg-3"}));
}

// The home list's pictures are drawn from the same table, so a row's title is what the server
// files under it, and a category opens folders exactly when its collections sit in folders.
TEST_P(ImportTest, CategoriesAreTheLibraryTableAndOnlyFolderCategoriesHoldFolders) {
    const std::string& path = location();
    ASSERT_TRUE(importSeed(path, {haveData() ? TAVLON_DATA_DIR : "/nonexistent", kSubset}));
    Database db(path);
    auto st = db.prepare("SELECT id, name, has_folders FROM categories ORDER BY id");
    std::size_t rows = 0;
    for (; st.step(); ++rows) {
        ASSERT_LT(rows, net::kLibraryCategories.size());
        const net::LibraryCategory& c = net::kLibraryCategories[rows];
        EXPECT_EQ(st.integer(0), c.id);
        EXPECT_EQ(st.text(1), c.title);
        EXPECT_EQ(st.integer(2) != 0, c.hasFolders) << c.title;
    }
    EXPECT_EQ(rows, net::kLibraryCategories.size());
    if (!haveData()) GTEST_SKIP() << "reference data not found at " << TAVLON_DATA_DIR;
    EXPECT_EQ(count(db,
                    "SELECT COUNT(*) FROM collections c JOIN categories k ON k.id = c.cbl_type "
                    "WHERE (c.folder_id != 0) != (k.has_folders != 0)"),
              0);
}

TEST_P(ImportTest, ImportedGamesReplayAsRecordsWithTheirMoveCount) {
    if (!haveData()) GTEST_SKIP() << "reference data not found at " << TAVLON_DATA_DIR;
    const std::string& path = location();
    ASSERT_TRUE(importSeed(path, {TAVLON_DATA_DIR, 20}));
    std::string error;
    auto storage = Storage::open(path, error);
    ASSERT_TRUE(storage) << error;
    // The first master game, 呂欽 against 郭長順, 68 plies, red won.
    Database db(path);
    auto st = db.prepare(
        "SELECT cg.collection_id, cg.position FROM collection_games cg JOIN games g "
        "ON g.id = cg.game_id WHERE g.source_id = 'ccpd-00001' LIMIT 1");
    ASSERT_TRUE(st.step());
    const auto game = storage->game(st.integer(0), st.integer(1));
    ASSERT_TRUE(game);
    const auto record = parse(game->recordJson);
    ASSERT_TRUE(record.IsObject());
    EXPECT_EQ(record["result"].GetInt(), 1);
    EXPECT_EQ(record["move_num"].GetInt(), 68);
    EXPECT_NE(std::string(record["redString"].GetString()).find("呂欽"), std::string::npos);
    int plies = 0;
    for (const rapidjson::Value* n = &record["root"]; n->HasMember("child_first");
         n = &(*n)["child_first"])
        ++plies;
    EXPECT_EQ(plies, 68);
}

}  // namespace
}  // namespace server::testing
