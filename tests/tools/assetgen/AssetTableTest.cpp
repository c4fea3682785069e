/*
 * Checks the asset table's parser and its text references on small inline tables, then the shipped
 * tables against each other and against the server's library categories. Parsing yields rows and
 * numbered errors; `resolveTexts` then replaces references in the rows in place. The fixture
 * reloads both shipped files for each test and indexes them by asset name and by scene, so the
 * tests can look for names that are missing or sheets that are not loaded.
 */
#include "tools/assetgen/AssetTable.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "net/LibraryCategories.h"

namespace assetgen {
namespace {

const std::string kHeader = "name\twhere\tsize\trecipe\ttext\tscenes\tshows\n";

// The second column decides the kind: `file` is a picture of its own, anything else here is a
// comma-separated list of sheets that hold the frame. "nine:green" splits into the recipe "nine"
// and style 0 "green"; style 3 is not given, so the fallback comes back. A "-" reads as width 0 or
// as an empty text, and the bar inside a text is kept.
TEST(AssetTableParse, ReadsFilesFramesAndLists) {
    const auto parsed = parseAssetTable(
        "# comment\n" + kHeader +
        "res/board.png\tfile\t691x883\tboard\t楚河|汉界\tViewer,Robot\tboard\n"
        "btn_green.9.png\tninebtn,Chess-1\t128x128\tnine:green\t-\tLogin\ttoast box\n"
        "raw/go.wav\tfile\t-\tsound:go\t-\tRobot\tclick\n");
    ASSERT_TRUE(parsed.ok());
    ASSERT_EQ(parsed.rows.size(), 3u);
    const Asset& board = parsed.rows[0];
    EXPECT_FALSE(board.isFrame());
    EXPECT_EQ(board.width, 691);
    EXPECT_EQ(board.height, 883);
    EXPECT_EQ(board.text, "楚河|汉界");
    EXPECT_EQ(board.scenes, (std::vector<std::string>{"Viewer", "Robot"}));
    const Asset& toast = parsed.rows[1];
    EXPECT_TRUE(toast.isFrame());
    EXPECT_EQ(toast.sheets, (std::vector<std::string>{"ninebtn", "Chess-1"}));
    EXPECT_EQ(toast.recipe, "nine");
    EXPECT_EQ(toast.styleAt(0), "green");
    EXPECT_EQ(toast.styleAt(3, "none"), "none");
    EXPECT_EQ(parsed.rows[2].width, 0);
    EXPECT_TRUE(parsed.rows[2].text.empty());
}

TEST(AssetTableParse, RejectsBadLinesWithTheirLineNumber) {
    struct Case {
        const char* line;
        const char* why;
    };
    // Each line breaks one rule and must give exactly one error and no row. A "-" size is refused
    // here because the row is a frame; the sound file in the test above may have one.
    const Case cases[] = {
        {"a.png\tfile\t10x10\tclear\t-\tLogin", "too few fields"},
        {"a.png\tfile\t10by10\tclear\t-\tLogin\tx", "size without x"},
        {"a.png\tfile\t0x10\tclear\t-\tLogin\tx", "zero width"},
        {"a.png\tfile\t10x\tclear\t-\tLogin\tx", "missing height"},
        {"a.png\tfile\t99999x10\tclear\t-\tLogin\tx", "absurd width"},
        {"a.png\tChess-1\t-\tclear\t-\tLogin\tx", "frame without a size"},
        {"\tfile\t10x10\tclear\t-\tLogin\tx", "empty name"},
    };
    for (const Case& c : cases) {
        const auto parsed = parseAssetTable(kHeader + c.line + "\n");
        ASSERT_EQ(parsed.errors.size(), 1u) << c.why;
        EXPECT_EQ(parsed.errors[0].line, 2) << c.why;
        EXPECT_TRUE(parsed.rows.empty()) << c.why;
    }
}

TEST(AssetTableParse, RejectsADuplicateNameButKeepsTheFirst) {
    const auto parsed = parseAssetTable(kHeader +
                                        "a.png\tfile\t4x4\tclear\t-\tLogin\tx\n"
                                        "a.png\tChess-1\t4x4\tclear\t-\tLogin\tx\r\n");
    ASSERT_EQ(parsed.errors.size(), 1u);
    EXPECT_EQ(parsed.errors[0].line, 3);
    ASSERT_EQ(parsed.rows.size(), 1u);
    EXPECT_FALSE(parsed.rows[0].isFrame());
}

// The shipped tables, read from the source tree.
class ShippedTable : public ::testing::Test {
  protected:
    // A failed ASSERT here keeps the test body from running, so the tests can rely on filled
    // tables. The absolute source path makes them independent of the working directory.
    void SetUp() override {
        const auto assets = readTextFile(TAVLON_SOURCE_DIR "/tools/assetgen/assets.tsv");
        const auto scenes = readTextFile(TAVLON_SOURCE_DIR "/tools/assetgen/scenes.tsv");
        ASSERT_TRUE(assets && scenes);
        const auto a = parseAssetTable(*assets);
        const auto s = parseSceneTable(*scenes);
        ASSERT_TRUE(a.ok()) << a.errors.front().line << ": " << a.errors.front().message;
        ASSERT_TRUE(s.ok());
        table = a.rows;
        for (const SceneSheets& row : s.rows) {
            // Assigns rather than merges: a second row for the same scene would replace the sheets
            // of the first.
            sheetsOf[row.scene] = std::set<std::string>(row.sheets.begin(), row.sheets.end());
        }
        for (const Asset& asset : table) {
            names.insert(asset.name);
        }
    }
    std::vector<Asset> table;
    std::set<std::string> names;
    std::map<std::string, std::set<std::string>> sheetsOf;
};

// Names the scenes build from a stem and a number must exist for every number they use.
TEST_F(ShippedTable, HasEveryNumberedFamilyComplete) {
    struct Family {
        std::string prefix, suffix;
        int first, last;
    };
    // Both ends of a range are included: "tab", "_n.png", 1, 5 stands for tab1_n.png to
    // tab5_n.png. When a scene starts using a higher number, raise `last` here too.
    const Family families[] = {
        {"itemTitle", ".png", 1, 12},     {"itmtitle", ".png", 1, 12}, {"itemIcon", ".png", 1, 12},
        {"tab", "_n.png", 1, 5},          {"tab", "_a.png", 1, 5},     {"moreItem", ".png", 1, 13},
        {"plist/Chess-", ".plist", 1, 3},
    };
    for (const Family& f : families) {
        for (int n = f.first; n <= f.last; ++n) {
            const std::string name = f.prefix + std::to_string(n) + f.suffix;
            EXPECT_TRUE(names.count(name)) << name;
        }
    }
    // These numbers have gaps (0, 4, 5, 6), so they are listed one by one instead of as a range.
    for (const char* title : {"dlgTtl0.png", "dlgTtl4.png", "dlgTtl5.png", "dlgTtl6.png"}) {
        EXPECT_TRUE(names.count(title)) << title;
    }
}

// A frame is only found while one of its sheets is loaded, so every scene that uses it must
// have loaded one of them.
TEST_F(ShippedTable, EveryFrameSitsInASheetItsScenesHaveLoaded) {
    for (const Asset& a : table) {
        for (const std::string& scene : a.scenes) {
            // Applies to plain files as well as frames. It ends the test at the first unknown
            // scene, before `sheetsOf[scene]` below could quietly insert an empty set for it.
            ASSERT_TRUE(sheetsOf.count(scene)) << a.name << " names an unknown scene " << scene;
            if (!a.isFrame()) {
                continue;
            }
            bool loaded = false;
            for (const std::string& sheet : a.sheets) {
                // One loaded sheet is enough: a frame listed in "ninebtn,Chess-1" passes for a
                // scene that loads only Chess-1.
                loaded = loaded || sheetsOf[scene].count(sheet) > 0;
            }
            EXPECT_TRUE(loaded) << a.name << " is used by " << scene
                                << " but none of its sheets is loaded there";
        }
    }
}

// The category pictures say what the server files under each category because they take
// their words from the same table; a title typed into the asset table could drift from it.
TEST_F(ShippedTable, CategoryPicturesTakeTheirWordsFromTheLibraryTable) {
    // Resolved in a copy, since the call rewrites the rows. The loop below pairs names and texts
    // by index, so it needs the rows to keep their order and number.
    std::vector<Asset> resolved = table;
    const auto errors = resolveTexts(resolved, TAVLON_SOURCE_DIR "/tools/assetgen");
    // `front()` on an empty list would be undefined, but the message is evaluated only when the
    // expectation fails, and then there is an error to show.
    EXPECT_TRUE(errors.empty()) << errors.front().message;
    std::map<std::string, std::string> textOf;
    for (std::size_t i = 0; i < table.size(); ++i) textOf[table[i].name] = resolved[i].text;
    for (const net::LibraryCategory& c : net::kLibraryCategories) {
        const std::string id = std::to_string(c.id);
        // Both title pictures of a category must carry the same words. A picture missing from the
        // table reads as an empty text here, because `operator[]` creates the entry.
        for (const char* stem : {"itemTitle", "itmtitle"})
            EXPECT_EQ(textOf[stem + id + ".png"], c.title) << stem << id;
        EXPECT_EQ(textOf["itemIcon" + id + ".png"], c.glyph) << id;
    }
    // The newline is part of the search, so a "== " heading on the very first line would not
    // count.
    EXPECT_NE(textOf["background/introduce.png"].find("\n== "), std::string::npos)
        << "the introduction has its sections";
}

// Rows a to d each fail differently: an unknown category, an unknown field, a missing file and a
// path that climbs out with "..". Row e is sound and comes last, which shows that earlier errors
// do not stop later rows from being resolved.
TEST(AssetTableTexts, AReferenceThatLeadsNowhereIsAnErrorAndKeepsItsText) {
    const auto parsed = parseAssetTable(kHeader +
                                        "a.png\tfile\t4x4\ttext\t@category:13:title\tLogin\tx\n"
                                        "b.png\tfile\t4x4\ttext\t@category:2:colour\tLogin\tx\n"
                                        "c.png\tfile\t4x4\ttext\t@file:missing.txt\tLogin\tx\n"
                                        "d.png\tfile\t4x4\ttext\t@file:../assets.tsv\tLogin\tx\n"
                                        "e.png\tfile\t4x4\ttext\t@category:2:title\tLogin\tx\n");
    std::vector<Asset> rows = parsed.rows;
    const auto errors = resolveTexts(rows, TAVLON_SOURCE_DIR "/tools/assetgen");
    ASSERT_EQ(errors.size(), 4u);
    EXPECT_EQ(rows[0].text, "@category:13:title");
    EXPECT_EQ(rows[4].text, "开局分类");
}

// Catches a misspelt sheet that the scene test above would let through, since there one loaded
// sheet hides a wrong name beside it. The sheet "Chess-1" needs a row named "plist/Chess-1.plist".
TEST_F(ShippedTable, EverySheetAFrameNamesIsListed) {
    for (const Asset& a : table) {
        for (const std::string& sheet : a.sheets) {
            EXPECT_TRUE(names.count("plist/" + sheet + ".plist")) << a.name << " -> " << sheet;
        }
    }
}

}  // namespace
}  // namespace assetgen
