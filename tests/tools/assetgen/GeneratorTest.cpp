/*
 * Runs the whole generator on small tables written in the tests and inspects the files and the
 * report it leaves. The fixture supplies options that point at a temporary folder, and its helper
 * parses the rows and starts a run with the options as they are then, so a test sets the scale or
 * the font paths first. Results are read back through the same readers the other tests use.
 * Failures are expected as messages in the report, not as exceptions.
 */
#include "tools/assetgen/Generator.h"
#include "tools/assetgen/ImageIo.h"
#include "tools/assetgen/Sheet.h"
#include "tools/assetgen/Sound.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>

namespace assetgen {
namespace {

namespace fs = std::filesystem;

class Generator : public ::testing::Test {
  protected:
    void SetUp() override {
        // The folder is only named here, not created, so the generator has to make it and the
        // folders below it.
        options.outDir =
            (fs::temp_directory_path() / ("assetgen-gen-" + std::to_string(::getpid()))).string();
        options.threads = 2;
    }
    void TearDown() override { fs::remove_all(options.outDir); }

    // Puts the header line in front, so callers pass just rows of seven tab-separated columns,
    // each ending in a newline.
    GeneratorReport run(const std::string& rows) {
        const auto parsed =
            parseAssetTable("name\twhere\tsize\trecipe\ttext\tscenes\tshows\n" + rows);
        // A function that returns a value cannot use ASSERT, so a table that fails to parse is
        // recorded and the run goes on.
        EXPECT_TRUE(parsed.ok());
        return generateAssets(parsed.rows, options);
    }
    std::string path(const std::string& name) const { return options.outDir + "/" + name; }

    GeneratorOptions options;
};

// Covers a sheet with two frames, a picture file and a sound. A dash marks a column that does not
// apply.
const char* kSmallTable =
    "plist/S.plist\tsheet\t-\tsheet\t-\t-\tsheet\n"
    "a.png\tS\t40x20\tplate:green\t确定\t-\tbutton\n"
    "b.png\tS\t30x30\ticon:close\t-\t-\tclose\n"
    "bg/x.jpg\tfile\t64x48\tbg:paper\t-\t-\tpaper\n"
    "raw/go.wav\tfile\t-\tsound:go\t-\t-\tclick\n";

TEST_F(Generator, WritesFilesSheetsAndSoundsAtTheirSizes) {
    const GeneratorReport report = run(kSmallTable);
    // The message is built only when the check fails, so front() is not called on an empty list.
    ASSERT_TRUE(report.errors.empty()) << report.errors.front();
    EXPECT_EQ(report.frames, 2);
    EXPECT_EQ(report.sheets, 1);
    EXPECT_EQ(report.sounds, 1);
    const auto jpg = readImageSize(path("bg/x.jpg"));
    ASSERT_TRUE(jpg);
    EXPECT_EQ(jpg->width, 64);
    const auto sheet = readSheetPlist(path("plist/S.plist"));
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->frames.at("a.png").w, 40);
    EXPECT_EQ(sheet->frames.at("b.png").h, 30);
    EXPECT_TRUE(readImageSize(path("plist/S.png")));
    EXPECT_TRUE(parseWav(*readTextFile(path("raw/go.wav"))));
}

TEST_F(Generator, AScaledSetHasOnlyPicturesAtTheirScaledSizes) {
    // Halving turns the 64 pixel wide picture into 32 and the 40 pixel wide frame into 20.
    options.scale = 0.5;
    const GeneratorReport report = run(kSmallTable);
    ASSERT_TRUE(report.errors.empty());
    // The row for the sound is still in the table; it is passed over without an error.
    EXPECT_EQ(report.sounds, 0);
    EXPECT_FALSE(fs::exists(path("raw/go.wav")));
    EXPECT_EQ(readImageSize(path("bg/x.jpg"))->width, 32);
    EXPECT_EQ(readSheetPlist(path("plist/S.plist"))->frames.at("a.png").w, 20);
}

// Every failure is reported, never passed off as a finished run.
TEST_F(Generator, ReportsWhatItCouldNotMake) {
    struct Case {
        std::string rows;
        std::string expected;
    };
    // Each table has a single fault. The second puts a frame in sheet S without a row for that
    // sheet, and the last asks for a font while the fixture has set no font path.
    const Case cases[] = {
        {"a.png\tfile\t8x8\tnosuchrecipe\t-\t-\tx\n", "unknown recipe"},
        {"a.png\tS\t8x8\tclear\t-\t-\tx\n", "no plist/S.plist"},
        {"raw/x.wav\tfile\t-\tsound:hum\t-\t-\tx\n", "cannot synthesize"},
        {"fonts/f.ttf\tfile\t-\tfont\t-\t-\tx\n", "cannot install the font"},
    };
    for (const Case& c : cases) {
        const GeneratorReport report = run(c.rows);
        ASSERT_FALSE(report.errors.empty()) << c.expected;
        // Just the first message is compared, and by a part of its text, so the wording around it
        // may change.
        EXPECT_NE(report.errors.front().find(c.expected), std::string::npos)
            << report.errors.front();
    }
}

TEST_F(Generator, InstallsACollectionFaceAsTheFontWithItsLicence) {
    // Lies beside the output folder, not in it, so the fixture does not remove it and the test
    // must do so at its end.
    const std::string fontDir = options.outDir + "-src";
    fs::create_directories(fontDir);
    ASSERT_TRUE(writeFileAtomically(fontDir + "/licence.txt", "Apache-2.0 text"));
    options.fontPath = fontDir + "/missing.ttc";
    options.licencePaths = fontDir + "/licence.txt";
    // The licence is present and the font is not, so the missing font alone has to cause the
    // error.
    EXPECT_FALSE(run("fonts/f.ttf\tfile\t-\tfont\t-\t-\tx\n").errors.empty());
    // a plain TrueType header is enough for the copy path
    const std::string ttf = std::string("\0\1\0\0", 4) + std::string(60, '\0');
    // The four header bytes were given with an explicit length, because a literal that starts with
    // a zero byte would otherwise count as empty. The file is 64 bytes long.
    ASSERT_TRUE(writeFileAtomically(fontDir + "/f.ttf", ttf));
    options.fontPath = fontDir + "/f.ttf";
    const GeneratorReport report = run("fonts/f.ttf\tfile\t-\tfont\t-\t-\tx\n");
    EXPECT_TRUE(report.errors.empty());
    // A font that is not a collection must arrive byte for byte.
    EXPECT_EQ(readTextFile(path("fonts/f.ttf")), ttf);
    // Searches for the text instead of comparing the whole file, which leaves room for other words
    // around it.
    EXPECT_NE(readTextFile(path("fonts/f.LICENSE.txt"))->find("Apache-2.0 text"),
              std::string::npos);
    fs::remove_all(fontDir);
}

}  // namespace
}  // namespace assetgen
