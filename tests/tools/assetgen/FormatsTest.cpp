/*
 * Tests the building blocks of the asset generator: sheet packing, property lists, picture
 * headers, sounds, fonts and the board grid. The format cases write data with one function, read
 * it back with its partner, then feed the reader damaged input and expect an empty result. Cases
 * that touch the disk run in a folder made before the test and deleted after it. The font case
 * assembles its own small collection, so that the offsets it cuts at are known exactly.
 */
#include "tools/assetgen/Draw.h"
#include "tools/assetgen/FontFile.h"
#include "tools/assetgen/ImageIo.h"
#include "tools/assetgen/Paint.h"
#include "tools/assetgen/Sheet.h"
#include "tools/assetgen/Sound.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <cmath>
#include <cstdint>
#include <filesystem>

namespace assetgen {
namespace {

// Edges that merely touch do not count: with a at x 0 and width 10, and b at x 10, the test 10 < 0
// + 10 fails.
bool overlap(const Rect& a, const Rect& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

TEST(PackSheet, PlacesEveryFrameInsideWithoutOverlap) {
    std::vector<FrameSize> frames;
    for (int i = 0; i < 60; ++i) {
        // The remainders spread the sizes without randomness, so a failure repeats: widths stay
        // within 40 to 339 and heights within 30 to 229, and frame 1 is 77 by 83.
        frames.push_back({"f" + std::to_string(i), 40 + (i * 37) % 300, 30 + (i * 53) % 200});
    }
    // This frame is over four times as wide as the widest of the others, so the packer must choose
    // a sheet width that fits it.
    frames.push_back({"wide", 1536, 200});
    const SheetLayout layout = packSheet(frames, 4);
    ASSERT_EQ(layout.frames.size(), frames.size());
    EXPECT_LE(layout.height, layout.width);
    for (const auto& [name, r] : layout.frames) {
        EXPECT_GE(r.x, 0);
        EXPECT_GE(r.y, 0);
        EXPECT_LE(r.x + r.w, layout.width) << name;
        EXPECT_LE(r.y + r.h, layout.height) << name;
        for (const auto& [other, o] : layout.frames) {
            // A rectangle overlaps itself, so the pair of a frame with itself is let through by
            // name.
            EXPECT_TRUE(name == other || !overlap(r, o)) << name << " overlaps " << other;
        }
    }
}

// The process id in the folder name keeps test programs running at the same time apart. The
// aliases below make this one fixture serve under separate suite names.
class TempDir : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() / ("assetgen-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
    }
    // Runs after a failed ASSERT as well, so no folder is left behind for the next test.
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::string path(const char* name) const { return (dir / name).string(); }
    std::filesystem::path dir;
};

using SheetPlist = TempDir;

TEST_F(SheetPlist, ReadsBackWhatItWrites) {
    SheetLayout layout;
    layout.width = 256;
    layout.height = 128;
    // The ampersand has to be escaped in XML and restored on reading; the lookup by the same name
    // further down fails if either half is missing.
    layout.frames["a & b.png"] = {4, 4, 100, 50};
    layout.frames["btn_green.9.png"] = {110, 4, 64, 64};
    ASSERT_TRUE(writeFileAtomically(path("s.plist"), sheetPlist(layout, "s.png")));
    std::string error;
    const auto info = readSheetPlist(path("s.plist"), &error);
    ASSERT_TRUE(info) << error;
    EXPECT_EQ(info->textureFileName, "s.png");
    EXPECT_EQ(info->width, 256);
    EXPECT_EQ(info->height, 128);
    ASSERT_EQ(info->frames.size(), 2u);
    const Rect r = info->frames.at("a & b.png");
    EXPECT_EQ(r.x, 4);
    EXPECT_EQ(r.w, 100);
    EXPECT_EQ(r.h, 50);
}

TEST_F(SheetPlist, RefusesFilesThatAreNotSheets) {
    // Each text gets further through the reader than the one before. The last has complete
    // metadata, so its two-number rectangle is what has to be refused.
    const std::pair<const char*, const char*> cases[] = {
        {"not xml at all", "text"},
        {"<plist><array/></plist>", "no top dict"},
        {"<plist><dict><key>frames</key><dict/></dict></plist>", "no metadata"},
        {"<plist><dict><key>frames</key><dict><key>a</key><dict><key>frame</key><string>{1,2}</"
         "string>"
         "</dict></dict><key>metadata</key><dict><key>textureFileName</key><string>t.png</string>"
         "<key>size</key><string>{8,8}</string></dict></dict></plist>",
         "bad frame rectangle"},
    };
    for (const auto& [text, why] : cases) {
        ASSERT_TRUE(writeFileAtomically(path("bad.plist"), text));
        EXPECT_FALSE(readSheetPlist(path("bad.plist"))) << why;
    }
    EXPECT_FALSE(readSheetPlist(path("missing.plist")));
}

using Images = TempDir;

TEST_F(Images, HeadersGiveThePixelSizeOfWhatTheWritersWrote) {
    // Width and height differ, so a reader that swaps them is caught.
    Canvas canvas(37, 21);
    setColor(canvas.cr(), palette::wood);
    cairo_paint(canvas.cr());
    ASSERT_TRUE(writePng(canvas.surface(), path("a.png")));
    ASSERT_TRUE(writeJpeg(canvas.surface(), path("a.jpg")));
    for (const char* name : {"a.png", "a.jpg"}) {
        const auto size = readImageSize(path(name));
        ASSERT_TRUE(size) << name;
        EXPECT_EQ(size->width, 37) << name;
        EXPECT_EQ(size->height, 21) << name;
    }
    // The name ends in .png but the bytes do not begin like one, so the reader has to judge by
    // content.
    ASSERT_TRUE(writeFileAtomically(path("x.png"), "GIF89a not a png"));
    EXPECT_FALSE(readImageSize(path("x.png")));
    EXPECT_FALSE(std::filesystem::exists(path("a.png.part")));
}

TEST(Sounds, EveryEffectIsShortAudibleAndUnclipped) {
    for (const char* effect : {"select", "go", "eat", "danger", "begin"}) {
        const std::vector<float> s = synthesize(effect);
        ASSERT_FALSE(s.empty()) << effect;
        const double seconds = double(s.size()) / kSampleRate;
        EXPECT_GT(seconds, 0.05) << effect;
        EXPECT_LT(seconds, 2.0) << effect;
        double peak = 0, energy = 0;
        for (const float v : s) {
            peak = std::max(peak, double(std::fabs(v)));
            energy += double(v) * v;
        }
        EXPECT_LE(peak, 0.81) << effect;
        // This is the root mean square, the average loudness: silence gives 0, and a steady level
        // of 0.02 would just miss the bound.
        EXPECT_GT(std::sqrt(energy / double(s.size())), 0.02) << effect;
        // A last sample far from zero would make the output jump when playback stops, which is
        // heard as a click.
        EXPECT_LT(std::fabs(s.back()), 1e-3) << effect << " must end without a click";
    }
    EXPECT_TRUE(synthesize("bogus").empty());
}

TEST(Sounds, WavBytesRoundTripAndBrokenFilesAreRefused) {
    // The last value lies beyond full scale and must be held at 32767; a plain conversion to 16
    // bits would not fit.
    const std::vector<float> samples = {0.0f, 0.5f, -0.5f, 1.5f};
    const std::string bytes = wavBytes(samples);
    const auto wav = parseWav(bytes);
    ASSERT_TRUE(wav);
    EXPECT_EQ(wav->sampleRate, kSampleRate);
    EXPECT_EQ(wav->channels, 1);
    EXPECT_EQ(wav->bitsPerSample, 16);
    EXPECT_EQ(wav->samples, (std::vector<std::int16_t>{0, 16384, -16384, 32767}));
    // Four samples take 8 bytes. Dropping the last 2 leaves 6 while the chunk header still
    // promises 8.
    EXPECT_FALSE(parseWav(bytes.substr(0, bytes.size() - 2))) << "data chunk cut short";
    EXPECT_FALSE(parseWav("RIFF"));
    std::string notPcm = bytes;
    // The format code follows the 12-byte RIFF header and the 8-byte header of the fmt chunk,
    // hence offset 20.
    notPcm[20] = 3;  // float format
    EXPECT_FALSE(parseWav(notPcm));
}

// A two-face collection whose faces share one table, as real collections share glyphs.
std::string tinyCollection() {
    // Font files store numbers with the high byte first, whatever the order of the machine.
    auto be32 = [](std::uint32_t v) {
        return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
    };
    auto be16 = [](std::uint16_t v) { return std::string{char(v >> 8), char(v)}; };
    // The filler is not zero, so the checksum field inside this table starts with a meaningless
    // value that extraction has to replace.
    const std::string head(54, '\x07');
    const std::string shared = "SHAREDGLYPHS";
    const std::string own[2] = {"face-zero", "face-one!"};
    std::string out = "ttcf" + be32(0x00010000) + be32(2);
    // The first directory starts at 20, after the 12-byte header and two 4-byte offsets. Each
    // directory takes 60 bytes: 12 plus three records of 16.
    const std::uint32_t dirs = 12 + 8, dirSize = 12 + 3 * 16;
    out += be32(dirs) + be32(dirs + dirSize);
    const std::uint32_t data = dirs + 2 * dirSize;
    // Tables start on multiples of four. The data begins at 140, the 54 bytes of head are padded
    // to 56, so the shared table is at 196 and the faces' own tables are at 208 and 220.
    const std::uint32_t headAt = data, sharedAt = data + 56, ownAt[2] = {data + 68, data + 80};
    for (int f = 0; f < 2; ++f) {
        // After the version and the table count come the search fields for three tables: 2 is the
        // largest power of two within 3, giving 2 * 16 = 32, its logarithm 1, and 48 - 32 = 16.
        out += be32(0x00010000) + be16(3) + be16(32) + be16(1) + be16(16);
        out += "glyf" + be32(0) + be32(sharedAt) + be32(std::uint32_t(shared.size()));
        out += "head" + be32(0) + be32(headAt) + be32(54);
        out += "name" + be32(0) + be32(ownAt[f]) + be32(std::uint32_t(own[f].size()));
    }
    // The padding must match the offsets computed above: 2 bytes after head and 3 after the first
    // 9-byte name. The last name is left unpadded, so the file ends at 229.
    out += head + std::string(2, '\0') + shared + own[0] + std::string(3, '\0') + own[1];
    return out;
}

TEST(FontFile, ExtractsOneFaceOfACollectionAsAStandaloneFont) {
    const std::string ttc = tinyCollection();
    const auto face = extractTrueTypeFace(ttc, 1);
    ASSERT_TRUE(face);
    EXPECT_TRUE(isTrueTypeFont(*face));
    EXPECT_NE(face->find("SHAREDGLYPHS"), std::string::npos);
    EXPECT_NE(face->find("face-one!"), std::string::npos);
    EXPECT_EQ(face->find("face-zero"), std::string::npos);
    // The sum below reads four bytes per step and relies on this.
    EXPECT_EQ(face->size() % 4, 0u);
    // the whole-font checksum of a TrueType file sums to this constant
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i < face->size(); i += 4) {
        // Each byte passes through an unsigned type first, since a negative char would spread ones
        // over the higher bits. The sum wraps at 32 bits, as the checksum is defined.
        sum += std::uint32_t(std::uint8_t((*face)[i])) << 24 |
               std::uint32_t(std::uint8_t((*face)[i + 1])) << 16 |
               std::uint32_t(std::uint8_t((*face)[i + 2])) << 8 | std::uint8_t((*face)[i + 3]);
    }
    EXPECT_EQ(sum, 0xB1B0AFBAu);
    EXPECT_EQ(extractTrueTypeFace(*face), face) << "a plain font passes through";
    EXPECT_FALSE(extractTrueTypeFace(ttc, 2)) << "no third face";
    // The second directory starts at 80, beyond the 60 bytes kept.
    EXPECT_FALSE(extractTrueTypeFace(ttc.substr(0, 60), 1)) << "truncated directory";
    // The cut at 225 falls inside the second face's name table, which runs from 220 to 229.
    EXPECT_FALSE(extractTrueTypeFace(ttc.substr(0, ttc.size() - 4), 1)) << "truncated table";
    EXPECT_FALSE(extractTrueTypeFace("PK\x03\x04 zip"));
}

// Cell centres the two board scenes compute, in pitches from the lower-left corner.
TEST(BoardGrid, LiesWithinASeventhOfAPitchOfBothSceneFormulasAndTurnsOntoItself) {
    for (int r = 0; r < 10; ++r) {
        for (int c = 0; c < 9; ++c) {
            // The picture is 9 pitches wide and 11.5 high. Its rows count downward, so y is
            // flipped to measure from the lower edge.
            const double gx = boardColumnX(c) * 9, gy = (1 - boardRowY(r)) * 11.5;
            const double viewerX = c + 0.5, viewerY = 10.18 - r;
            const double matchX = (0.6 + 1.1 * c) * 0.9, matchY = (10 - r) * 11.5 / 11;
            // The two scenes disagree by up to about 0.28 pitch: cell 0,0 is at (0.5, 10.18) in
            // one and (0.54, 10.45) in the other. A limit of 0.145 for both therefore holds the
            // grid close to the midpoint between them.
            EXPECT_LT(std::hypot(gx - viewerX, gy - viewerY), 0.145) << c << "," << r;
            EXPECT_LT(std::hypot(gx - matchX, gy - matchY), 0.145) << c << "," << r;
            // turned 180 degrees, cell (c, r) lies where (8 - c, 9 - r) was
            EXPECT_NEAR(boardColumnX(c), 1 - boardColumnX(8 - c), 1e-9);
            EXPECT_NEAR(boardRowY(r), 1 - boardRowY(9 - r), 1e-9);
        }
    }
}

}  // namespace
}  // namespace assetgen
