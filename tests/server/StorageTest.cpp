// Pieces below the routes: form decoding, the record writer, turned positions and the
// durability of committed writes.
#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <set>

#include "ServerFixture.h"
#include "server/Form.h"
#include "server/SeedData.h"

namespace server::testing {
namespace {

// The leading & yields no field of its own, and escapes are decoded only after the split: %26 and
// %3D become & and = inside the value instead of starting a new pair.
TEST(FormTest, DecodesFormEncodingAndKeepsTheFirstOccurrence) {
    const Form f = Form::parse("&uid=12&uname=a%26b%3Dc+d&uname=second&empty=&bare&pct=%zz%4");
    EXPECT_EQ(f.text("uname"), "a&b=c d");
    EXPECT_EQ(f.integer("uid"), 12);
    EXPECT_TRUE(f.has("empty"));
    // A bare name counts as present, just like a name with an empty value.
    EXPECT_TRUE(f.has("bare"));
    // Malformed escapes, here non-hex digits and one cut off by the end of the text, stay as
    // literal characters instead of failing the parse.
    EXPECT_EQ(f.text("pct"), "%zz%4");
    // The three escaped bytes are the UTF-8 encoding of one character, so decoding works byte by
    // byte.
    EXPECT_EQ(Form::parse("nick=%E6%A3%8B").text("nick"), "棋");
}

TEST(FormTest, IntegersAreStrictDecimal) {
    struct Case {
        const char* text;
        std::optional<std::int64_t> value;
    };
    // An empty optional means refused. The last two rows sit on either side of the 64-bit limit:
    // the largest value parses, and one more is refused rather than wrapped or clamped.
    const Case cases[] = {{"0", 0},
                          {"42", 42},
                          {"-7", -7},
                          {"", {}},
                          {" 1", {}},
                          {"1 ", {}},
                          {"0x10", {}},
                          {"1e3", {}},
                          {"+1", {}},
                          {"12a", {}},
                          {"9223372036854775807", INT64_MAX},
                          {"9223372036854775808", {}}};
    for (const auto& c : cases) EXPECT_EQ(parseInteger(c.text), c.value) << c.text;
}

TEST(RecordWriterTest, WritesTheLineAsNestedNodesAndRefusesAnIllegalMove) {
    // The final 3 is the result, read back below as "result". It happens to equal the number of
    // moves, which "move_num" reports.
    RecordHeader h{"t", "e", "A00", "r", "b", 3};
    const std::vector<std::string_view> moves = {"h2e2", "h9g7", "h0g2"};
    const auto built = buildRecord(h, {board::startGrid(), board::kRed}, moves);
    ASSERT_TRUE(built) << built.error();
    EXPECT_EQ(built->plies, 3);
    EXPECT_EQ(built->final.turn, board::kBlack);
    rapidjson::Document d;
    d.Parse(built->json.c_str());
    ASSERT_TRUE(d.IsObject());
    EXPECT_EQ(d["result"].GetInt(), 3);
    EXPECT_EQ(d["move_num"].GetInt(), 3);
    // Follows child_first from the root, one level per ply. The pointer refers into d, so d must
    // stay alive and unchanged during the walk.
    const rapidjson::Value* node = &d["root"];
    EXPECT_EQ((*node)["depth"].GetInt(), 0);
    std::vector<int> depths;
    std::vector<std::string> texts;
    std::set<int> ids{(*node)["tree_id"].GetInt()};
    while (node->HasMember("child_first")) {
        node = &(*node)["child_first"];
        depths.push_back((*node)["depth"].GetInt());
        texts.push_back((*node)["movestr"].GetString());
        ids.insert((*node)["tree_id"].GetInt());
    }
    EXPECT_EQ(depths, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(texts, (std::vector<std::string>{"炮二平五", "马８进７", "马二进三"}));
    // Four ids for three moves, because the root node has one too and no two nodes may share one.
    EXPECT_EQ(ids.size(), 4u);
    // After the loop node rests on the last ply, hence no children. Its move is the target square
    // times 256 plus the origin square, a square being row * 9 + column: 69 * 256 + 88 = 17752.
    EXPECT_EQ((*node)["child_num"].GetInt(), 0);
    // h0g2: red horse from row 9 column 7 to row 7 column 6.
    EXPECT_EQ((*node)["move"].GetInt(), (7 * 9 + 6) * 256 + (9 * 9 + 7));

    // h9 holds a black horse, which cannot go four points straight down the file. The first move
    // is legal, so the refusal must name ply 2, counting from 1.
    const std::vector<std::string_view> illegal = {"h2e2", "h9h5", "a0a1"};
    const auto refused = buildRecord(h, {board::startGrid(), board::kRed}, illegal);
    ASSERT_FALSE(refused);
    EXPECT_NE(refused.error().find("ply 2"), std::string::npos) << refused.error();
    // Text that names no squares at all is refused as well, not just moves against the rules.
    EXPECT_FALSE(buildRecord(h, {board::startGrid(), board::kRed}, {"zz99"}));
}

// Mirroring turns the board by 180 degrees and swaps the colours. The last row 4KA3 reads 3AK4
// backwards and becomes the first row, 3ak4, in the other colour.
TEST(SeedDataTest, MirroringTurnsABlackToMovePositionIntoARedOne) {
    const auto p = board::parseFen("4k4/4a4/5a3/3PR4/6r2/9/2pp5/9/4A4/4KA3 b - - 0 1");
    ASSERT_TRUE(p);
    const board::Position m = mirrored(p.value());
    EXPECT_EQ(m.turn, board::kRed);
    EXPECT_EQ(board::formatFen(m), "3ak4/4a4/9/5PP2/9/2R6/4rp3/3A5/4A4/4K4 w - - 0 1");
    EXPECT_TRUE(board::parseFen(board::formatFen(m)));
    // Files count from the other side and ranks become 9 minus the rank: c3 goes to g6 and c2 to
    // g7.
    EXPECT_EQ(mirroredMove("c3c2"), "g6g7");
    // Mirroring twice must give back the start, side to move included.
    EXPECT_EQ(mirrored(m), p.value());
}

// A database as an older server left it: every table, collections without their sizes, and
// no mark of ours in the header.
void makeOlderDatabase(const std::string& path) {
    {
        // Lets the storage create its current schema first; the statements below then take it back
        // to the older shape.
        std::string error;
        ASSERT_TRUE(Storage::open(path, error)) << error;
    }
    Database db(path);
    // The column goes before the inserts, because the five values for collection 7 fit only a
    // table without size. That collection gets two games, which is the size an upgrade has to work
    // out.
    ASSERT_TRUE(
        db.exec("ALTER TABLE collections DROP COLUMN size;"
                "PRAGMA application_id = 0; PRAGMA user_version = 0;"
                "INSERT INTO categories VALUES(2, 'c', 0);"
                "INSERT INTO collections VALUES(7, 2, 0, 'old', 0);"
                "INSERT INTO games VALUES(1, 's1', 'e', 't', 0, x'00', 1), (2, 's2', 'e', 't', 0, "
                "x'00', 1);"
                "INSERT INTO collection_games VALUES(7, 0, 1), (7, 1, 2);"))
        << db.lastError();
}

TEST(SchemaTest, OlderDatabaseGainsCollectionSizesAndOurMark) {
    TempDir dir;
    const std::string path = dir.path() + "/old.db";
    makeOlderDatabase(path);
    // A failed ASSERT inside a helper returns from the helper only, so the caller has to check for
    // it and stop.
    if (HasFatalFailure()) return;
    std::string error;
    auto storage = Storage::open(path, error);
    ASSERT_TRUE(storage) << error;
    const auto rows = storage->collections(2, 0, 0, 10);
    ASSERT_TRUE(rows);
    ASSERT_EQ(rows->size(), 1u);
    // Nothing stored this number: it has to come from the two collection_games rows of collection
    // 7.
    EXPECT_EQ((*rows)[0].size, 2);
    // Closes the storage before a plain connection looks at the header it left behind.
    storage.reset();
    Database db(path);
    auto id = db.prepare("PRAGMA application_id");
    ASSERT_TRUE(id.step());
    EXPECT_NE(id.integer(0), 0);
}

// Files the server must not start on: each is refused with a message that says why, and is
// left as it was.
TEST(SchemaTest, DamagedForeignAndNewerDatabasesAreRefused) {
    struct Case {
        const char* name;
        std::function<void(const std::string& path)> make;
        const char* message;
    };
    // Builds a maker from SQL text. The inner lambda keeps only the pointer, which is fine for
    // string literals, as they outlive the table.
    const auto sql = [](const char* text) {
        return [text](const std::string& path) {
            Database db(path);
            ASSERT_TRUE(db.exec(text)) << db.lastError();
        };
    };
    const Case cases[] = {
        {"another program's tables", sql("CREATE TABLE users(id INTEGER PRIMARY KEY, name TEXT)"),
         "is not a database of this server"},
        {"another program's mark", sql("PRAGMA application_id = 42; CREATE TABLE t(x)"),
         "belongs to another program"},
        {"a newer version of ours",
         [](const std::string& path) {
             // Opening first gives the file our own mark and schema, so the raised version is the
             // one thing left to refuse.
             std::string error;
             ASSERT_TRUE(Storage::open(path, error)) << error;
             Database db(path);
             ASSERT_TRUE(db.exec("PRAGMA user_version = 99"));
         },
         "newer version"},
        {"pages overwritten",
         [](const std::string& path) {
             seedSmallLibrary(path);
             std::FILE* f = std::fopen(path.c_str(), "r+b");
             ASSERT_TRUE(f);
             // Four blocks of 4096 bytes starting at offset 12288. The file header stays intact,
             // so the file still looks like a database and the damage must be found further in.
             const std::string garbage(4 * 4096, '\x5a');
             std::fseek(f, 3 * 4096, SEEK_SET);  // past the first pages, which hold the schema
             std::fwrite(garbage.data(), 1, garbage.size(), f);
             std::fclose(f);
         },
         "is damaged"},
        {"not a database at all",
         [](const std::string& path) {
             // The file lacks the SQLite header string, so SQLite itself rejects it as no
             // database.
             std::FILE* f = std::fopen(path.c_str(), "wb");
             ASSERT_TRUE(f);
             std::fputs(std::string(8192, 'x').c_str(), f);
             std::fclose(f);
         },
         "cannot open database"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        const std::string path = dir.path() + "/t.db";
        c.make(path);
        if (HasFatalFailure()) return;
        // Measured after the maker has run, so a difference can only come from the refused open.
        const auto before = std::filesystem::file_size(path);
        std::string error;
        EXPECT_FALSE(Storage::open(path, error)) << c.name;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.name << ": " << error;
        EXPECT_EQ(std::filesystem::file_size(path), before) << c.name;
    }
}

// A writer killed at a random moment keeps every mark it had committed, and the file stays
// sound.
TEST(DurabilityTest, KilledWriterLosesNoCommittedMark) {
    TempDir dir;
    const std::string path = dir.path() + "/t.db";
    seedSmallLibrary(path);
    if (HasFatalFailure()) return;
    std::int64_t userId = 0;
    {
        // This storage is closed at the end of the block, before the fork: an SQLite connection
        // must not be carried into a child process.
        std::string error;
        auto storage = Storage::open(path, error);
        ASSERT_TRUE(storage) << error;
        const auto s = storage->signIn("o-writer", "w", "", 1000);
        ASSERT_TRUE(s);
        userId = s->user.id;
    }
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The child only writes and the parent only reads, so each closes the end it does not use.
        close(pipeFds[0]);
        std::string error;
        auto storage = Storage::open(path, error);
        // Toggles the five games' marks on and off; reports each committed state.
        for (int i = 0;; ++i) {
            const auto state = storage->toggleMark(userId, 1, i % 3, 2000 + i);
            // _exit ends the child without running the test framework's exit handlers or flushing
            // buffers copied from the parent.
            if (state == MarkState::Failed) _exit(3);
            // Two bytes per toggle: the game's position and whether it is now marked. Writes this
            // small are atomic on a pipe, so the kill cannot leave half a report.
            const unsigned char report[2] = {
                static_cast<unsigned char>(i % 3),
                static_cast<unsigned char>(state == MarkState::Marked)};
            if (write(pipeFds[1], report, 2) != 2) _exit(4);
        }
    }
    // Without this the parent would itself keep the pipe open for writing, and the draining loop
    // after the kill would never see its end.
    close(pipeFds[1]);
    bool marked[3] = {false, false, false};
    unsigned char report[2];
    int seen = 0;
    // Also ends early if the child exits, since read then returns 0; the count check further down
    // turns that into a failure.
    while (seen < 300 && read(pipeFds[0], report, 2) == 2) {
        // Later reports overwrite earlier ones, leaving the last reported state of each game.
        marked[report[0]] = report[1] == 1;
        ++seen;
    }
    kill(child, SIGKILL);
    int status = 0;
    // Once the child is reaped it can write nothing more, so the pipe holds a fixed remainder and
    // then ends.
    waitpid(child, &status, 0);
    // Reports still in the pipe were committed too.
    while (read(pipeFds[0], report, 2) == 2) {
        marked[report[0]] = report[1] == 1;
        ++seen;
    }
    close(pipeFds[0]);
    ASSERT_GE(seen, 300);

    Database db(path);
    ASSERT_TRUE(db.ok());
    auto check = db.prepare("PRAGMA integrity_check");
    ASSERT_TRUE(check.step());
    // SQLite answers a single row "ok" for a sound file, and otherwise rows that describe the
    // problems.
    EXPECT_EQ(check.text(0), "ok");
    std::string error;
    auto storage = Storage::open(path, error);
    const auto games = storage->collectionGames(1, userId);
    ASSERT_TRUE(games);
    // The toggle after the last report may have committed just before the kill.
    const int inFlight = seen % 3;
    // Toggle i acts on game i % 3, so the one after the last report is number seen. With 301
    // reports, numbered 0 to 300, toggle 301 would hit game 1: its state is uncertain, while games
    // 0 and 2 must match.
    for (int i = 0; i < 3; ++i)
        if (i != inFlight) {
            EXPECT_EQ(games->games[i].marked, marked[i]) << i;
        }
}

}  // namespace
}  // namespace server::testing
