// Checks what the build wrote into the assets folder against the asset table.
#include "tools/assetgen/AssetTable.h"
#include "tools/assetgen/Draw.h"
#include "tools/assetgen/FontFile.h"
#include "tools/assetgen/Generator.h"
#include "tools/assetgen/ImageIo.h"
#include "tools/assetgen/Sheet.h"
#include "tools/assetgen/Sound.h"

#include <SDL_ttf.h>
#include <cairo.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>

namespace assetgen {
namespace {

// The folder is fixed at compile time. The scaled sets lie beside it under the same name with a
// suffix.
const std::string kDir = TAVLON_ASSET_DIR;

// A table that cannot be read comes back as no rows rather than as an error.
std::vector<Asset> shippedTable() {
    const auto text = readTextFile(TAVLON_SOURCE_DIR "/tools/assetgen/assets.tsv");
    return text ? parseAssetTable(*text).rows : std::vector<Asset>{};
}

// Collects the readable sheets under their sheet names. One that is missing or damaged is left
// out, so callers must look for the name before using it.
std::map<std::string, SheetInfo> readSheets(const std::vector<Asset>& table,
                                            const std::string& dir) {
    std::map<std::string, SheetInfo> sheets;
    for (const Asset& a : table) {
        // Rows that are not sheets take the empty branch, so the reader is never called on a
        // picture or a sound.
        if (const auto info = a.isSheet() ? readSheetPlist(dir + "/" + a.name) : std::nullopt) {
            sheets[a.sheetName()] = *info;
        }
    }
    return sheets;
}

// The three resource sets: the large one with font and sounds, and the pictures drawn for the
// medium and small content scales.
struct AssetSet {
    // Also becomes the last part of the test name, so it may hold only letters, digits and
    // underscores.
    std::string name;
    std::string dir;
    // Multiplies the sizes in the table to give the sizes expected on disk.
    double scale;
};
// GoogleTest finds this by the type of its argument and prints the name of the set in failures
// instead of its raw bytes.
void PrintTo(const AssetSet& set, std::ostream* out) {
    *out << set.name;
}
// Uses kDir while static objects are being built, so kDir must stay defined above it. The small
// factor is 480 / 2048, which turns a table width of 2048 into 480.
const AssetSet kSets[] = {
    {"large", kDir, 1.0}, {"medium", kDir + "-medium", 0.5}, {"small", kDir + "-small", 0.234375}};

// Holds the table and the sheets of the large set, read once and shared by the tests of this
// suite. A change one test makes to them is seen by the next.
class GeneratedAssets : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        table = shippedTable();
        // Needs the table loaded first, since the rows name the sheets to read.
        sheets = readSheets(table, kDir);
    }
    static std::vector<Asset> table;
    static std::map<std::string, SheetInfo> sheets;
};
std::vector<Asset> GeneratedAssets::table;
std::map<std::string, SheetInfo> GeneratedAssets::sheets;

// Runs its tests once per resource set. They read the table and sheets themselves, because the
// shared copies above cover the large set alone.
class EverySet : public ::testing::TestWithParam<AssetSet> {};

struct SurfaceDeleter {
    void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
using Picture = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;

// Cairo reports a failed load through the status of a surface object, not through a null pointer.
// The status is turned into null here, and the failed surface is released with p.
Picture loadPng(const std::string& path) {
    Picture p(cairo_image_surface_create_from_png(path.c_str()));
    return cairo_surface_status(p.get()) == CAIRO_STATUS_SUCCESS ? std::move(p) : nullptr;
}

// Reads one 4-byte pixel as a native 32-bit word with alpha in the top byte. Rows are stride bytes
// apart, which may be more than 4 * width. Nothing checks the range, so x and y must lie inside
// the picture.
std::uint32_t pixel(cairo_surface_t* s, int x, int y) {
    const unsigned char* data = cairo_image_surface_get_data(s);
    return *reinterpret_cast<const std::uint32_t*>(data + y * cairo_image_surface_get_stride(s) +
                                                   x * 4);
}
int alpha(std::uint32_t argb) {
    return int(argb >> 24);
}
// The weights add up to 1, so the result runs from 0 to 255. Cairo stores colours already
// multiplied by alpha, so a fully clear pixel counts as black.
double luminance(std::uint32_t argb) {
    return 0.3 * ((argb >> 16) & 0xff) + 0.59 * ((argb >> 8) & 0xff) + 0.11 * (argb & 0xff);
}

TEST_P(EverySet, EveryPictureFileHasItsTableSize) {
    for (const Asset& a : shippedTable()) {
        // Frames live inside sheets and have no file of their own, and a row of width 0 has no
        // pixel size to compare.
        if (a.isFrame() || a.width == 0) {
            continue;
        }
        const auto size = readImageSize(GetParam().dir + "/" + a.name);
        ASSERT_TRUE(size) << a.name << " is missing or not a PNG/JPEG in " << GetParam().dir;
        EXPECT_EQ(size->width, scaledSize(a.width, GetParam().scale)) << a.name;
        EXPECT_EQ(size->height, scaledSize(a.height, GetParam().scale)) << a.name;
    }
}

TEST_P(EverySet, EveryFrameIsInItsSheetsWithItsSizeAndNoneOverlap) {
    const std::vector<Asset> table = shippedTable();
    auto sheets = readSheets(table, GetParam().dir);
    for (const Asset& a : table) {
        // A frame may be listed in several sheets, and each copy is checked.
        for (const std::string& sheet : a.sheets) {
            // This must come before the lookups below, because indexing the map with an unknown
            // name would quietly insert an empty sheet.
            ASSERT_TRUE(sheets.count(sheet)) << "sheet " << sheet << " missing or unreadable";
            const auto it = sheets[sheet].frames.find(a.name);
            ASSERT_NE(it, sheets[sheet].frames.end()) << a.name << " not in " << sheet;
            EXPECT_EQ(it->second.w, scaledSize(a.width, GetParam().scale)) << a.name;
            EXPECT_EQ(it->second.h, scaledSize(a.height, GetParam().scale)) << a.name;
        }
    }
    // The second pass goes from the sheets outward, so it also covers frames that no table row
    // mentions.
    for (const auto& [name, info] : sheets) {
        const auto size = readImageSize(GetParam().dir + "/plist/" + info.textureFileName);
        ASSERT_TRUE(size) << name;
        EXPECT_EQ(size->width, info.width) << name;
        EXPECT_EQ(size->height, info.height) << name;
        EXPECT_LE(std::max(info.width, info.height), 4096)
            << name << " exceeds phone texture limits";
        for (const auto& [frame, r] : info.frames) {
            EXPECT_TRUE(r.x >= 0 && r.y >= 0 && r.x + r.w <= info.width && r.y + r.h <= info.height)
                << frame << " leaves " << name;
            // Compares each frame with all others of its sheet, letting through the pair with
            // itself. Shared edges are allowed.
            for (const auto& [other, o] : info.frames) {
                const bool overlap =
                    r.x < o.x + o.w && o.x < r.x + r.w && r.y < o.y + o.h && o.y < r.y + r.h;
                EXPECT_TRUE(frame == other || !overlap) << frame << " overlaps " << other;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Sets, EverySet, ::testing::ValuesIn(kSets),
                         [](const auto& info) { return info.param.name; });

TEST_F(GeneratedAssets, FramesWithALabelOrShapeAreNotBlank) {
    // Each sheet picture is decoded once and kept, as many frames are sampled from it.
    std::map<std::string, Picture> textures;
    for (const auto& [name, info] : sheets) {
        textures[name] = loadPng(kDir + "/plist/" + info.textureFileName);
        ASSERT_TRUE(textures[name]) << name;
    }
    for (const Asset& a : table) {
        // The clear recipe is expected to be blank, so it is left out.
        if (!a.isFrame() || a.recipe == "clear") {
            continue;
        }
        // A frame that appears in several sheets is sampled in the first one.
        const Rect r = sheets[a.sheets[0]].frames[a.name];
        cairo_surface_t* t = textures[a.sheets[0]].get();
        int opaque = 0;
        // Looking at every third pixel both ways reads about one in nine: a 40 by 20 frame gives
        // 14 * 7 = 98 samples.
        for (int y = r.y; y < r.y + r.h; y += 3) {
            for (int x = r.x; x < r.x + r.w; x += 3) {
                opaque += alpha(pixel(t, x, y)) > 24;  // faint highlights count too
            }
        }
        // The count is of samples, so 20 of them stand for roughly 180 pixels.
        EXPECT_GT(opaque, 20) << a.name << " is (nearly) empty";
    }
}

TEST_F(GeneratedAssets, SoundsAreShortNonSilentMonoWavs) {
    int sounds = 0;
    for (const Asset& a : table) {
        if (a.recipe != "sound") {
            continue;
        }
        ++sounds;
        const auto bytes = readTextFile(kDir + "/" + a.name);
        ASSERT_TRUE(bytes) << a.name;
        const auto wav = parseWav(*bytes);
        ASSERT_TRUE(wav) << a.name;
        EXPECT_EQ(wav->channels, 1);
        EXPECT_EQ(wav->sampleRate, kSampleRate);
        double energy = 0;
        for (const std::int16_t v : wav->samples) {
            energy += double(v) * v;
        }
        // The root mean square is in 16-bit units, where 500 is about 1.5 percent of full scale.
        EXPECT_GT(std::sqrt(energy / double(wav->samples.size())), 500.0) << a.name << " is silent";
        // With one channel, the number of samples over the rate is the length in seconds, so this
        // allows less than two.
        EXPECT_LT(wav->samples.size(), std::size_t(2 * kSampleRate)) << a.name;
    }
    // Without a fixed count, a table that yielded no sound rows would pass the loop untested.
    EXPECT_EQ(sounds, 5);
}

TEST_F(GeneratedAssets, FontIsATrueTypeFileWithEveryPieceGlyphAndItsLicence) {
    const auto bytes = readTextFile(kDir + "/fonts/fzc.ttf");
    if (!bytes) {
        // The font comes from a package on the build machine, so its absence skips the test
        // instead of failing it.
        GTEST_SKIP() << "fonts/fzc.ttf was not installed (package fonts-wqy-microhei missing?)";
    }
    EXPECT_TRUE(isTrueTypeFont(*bytes));
    EXPECT_TRUE(std::filesystem::exists(kDir + "/fonts/fzc.LICENSE.txt"));
    // The library must be started before a font can be opened.
    ASSERT_EQ(TTF_Init(), 0);
    TTF_Font* font = TTF_OpenFont((kDir + "/fonts/fzc.ttf").c_str(), 24);
    ASSERT_NE(font, nullptr) << TTF_GetError();
    // pieces in both scripts, the river, titles in simplified and traditional text, Latin
    const std::u32string needed =
        U"帥仕相俥傌炮兵將士象車馬砲卒帅将车马楚河汉界說明说明隐私政策服务协议Az09：";
    // In a UTF-32 string one element is one character, so each can be passed on as a code point.
    for (const char32_t c : needed) {
        EXPECT_NE(TTF_GlyphIsProvided32(font, Uint32(c)), 0) << "U+" << std::hex << unsigned(c);
    }
    // The font has to be closed while the library is still running.
    TTF_CloseFont(font);
    TTF_Quit();
}

// The grid lines of the board picture pass through the points the scenes aim at.
TEST_F(GeneratedAssets, BoardIntersectionsAreInkedWhereTheGridSays) {
    const Picture board = loadPng(kDir + "/res/board.png");
    ASSERT_TRUE(board);
    const int w = cairo_image_surface_get_width(board.get()),
              h = cairo_image_surface_get_height(board.get());
    // Cairo asks for a flush before the pixel memory is read directly.
    cairo_surface_flush(board.get());
    for (int r = 0; r < 10; ++r) {
        for (int c = 0; c < 9; ++c) {
            // The grid functions give fractions of the picture, so the same points hold at any
            // board size. Rounding can miss a thin line by a pixel, hence the small window
            // searched below.
            const int x = int(std::lround(boardColumnX(c) * w)),
                      y = int(std::lround(boardRowY(r) * h));
            // the darkest pixel within 2 px of the point is line ink, far darker than the wood
            double darkest = 255;
            for (int dy = -2; dy <= 2; ++dy) {
                for (int dx = -2; dx <= 2; ++dx) {
                    darkest = std::min(darkest, luminance(pixel(board.get(), x + dx, y + dy)));
                }
            }
            EXPECT_LT(darkest, 90) << "no line at cell " << c << "," << r;
        }
    }
    // and half a pitch off the grid there is only wood
    const int x = int(boardColumnX(2) * w + w / 18.0),
              y = int((boardRowY(1) + boardRowY(2)) / 2 * h);
    // The point is the middle of a square: the board is 9 pitches wide, so w / 18 is half a pitch,
    // and y is halfway between two rows. The gap from 90 to 120 keeps ink and wood clearly apart.
    EXPECT_GT(luminance(pixel(board.get(), x, y)), 120);
}

TEST_F(GeneratedAssets, PieceSheetCellsHoldPiecesAndOnlyTheTwoMarkersInTheLastRow) {
    const Picture pieces = loadPng(kDir + "/res/chess.png");
    ASSERT_TRUE(pieces);
    // The sheet is a grid of 7 by 3 square cells, so cell row,col starts at pixel (col * 70, row *
    // 70).
    const int cell = 70;
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 7; ++col) {
            int inked = 0;
            for (int y = row * cell; y < (row + 1) * cell; ++y) {
                for (int x = col * cell; x < (col + 1) * cell; ++x) {
                    inked += alpha(pixel(pieces.get(), x, y)) > 0;
                }
            }
            // The first two rows are full, and the last holds something in its first two cells.
            const bool wanted = row < 2 || col < 2;
            if (wanted) {
                // A cell has 4900 pixels, so a piece must cover more than half of it, while a
                // marker may be a thin outline.
                EXPECT_GT(inked, row < 2 ? 2500 : 150) << row << "," << col;
            } else {
                EXPECT_EQ(inked, 0) << "cell " << row << "," << col << " should be empty";
            }
            if (row < 2) {  // pieces are opaque in the middle and clear in the corners
                EXPECT_EQ(alpha(pixel(pieces.get(), col * cell + cell / 2, row * cell + cell / 2)),
                          255);
                EXPECT_EQ(alpha(pixel(pieces.get(), col * cell + 1, row * cell + 1)), 0);
            }
        }
    }
}

}  // namespace
}  // namespace assetgen
