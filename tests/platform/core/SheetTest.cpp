/*
 * Follows sprite sheets from plist text to sprites. The parsing tests hand strings straight to
 * parseSpriteSheet and need no director. The loading tests write pictures and plists into a
 * temporary directory that is the director's search path, then ask its Resources for sheets,
 * textures, files and sprites. Failure is reported by an empty result, null or false, and what was
 * loaded or shown before has to survive it.
 */
#include <gtest/gtest.h>

#include "CoreTestSupport.h"
#include "SheetFixtures.h"
#include "platform/core/Resources.h"
#include "platform/core/Sprite.h"
#include "platform/core/SpriteFrame.h"
#include "platform/core/Texture.h"

namespace platform {
namespace {

using namespace platform::testing;

TEST(SheetParsing, ReadsUprightRotatedAndTrimmedFrames) {
    const std::string xml =
        plistSheet(plistFrame("a.png", "{{1,2},{8,4}}", false) +
                       plistFrame("b.png", "{{20,0},{6,3}}", true, "{1,-1}", "{10,7}"),
                   "tex.png");
    std::string error;
    const auto sheet = parseSpriteSheet(xml, &error);
    ASSERT_TRUE(sheet) << error;
    EXPECT_EQ(sheet->textureFile, "tex.png");
    ASSERT_EQ(sheet->frames.size(), 2u);
    // Frames come back as name and geometry pairs in the order of the plist, so they can be
    // checked by index.
    const FrameGeometry& a = sheet->frames[0].second;
    EXPECT_EQ(sheet->frames[0].first, "a.png");
    EXPECT_EQ(a.rect, (Rect{{1, 2}, {8, 4}}));
    EXPECT_FALSE(a.rotated);
    // The rectangle gives the upright size, 6 x 3, but a rotated frame covers 3 x 6 texture
    // pixels, here x 20 to 22. Upright row 0 is stored in the last column, 20 + 3 - 1 = 22, and
    // upright columns 0 and 1 become rows 0 and 1, which gives the region expected below.
    const FrameGeometry& b = sheet->frames[1].second;
    EXPECT_TRUE(b.rotated);
    EXPECT_EQ(b.offset, (Vec2{1, -1}));
    EXPECT_EQ(b.originalSize, (Size{10, 7}));
    // The top-left 2 x 1 of the upright picture sits at the texture's right edge, turned.
    EXPECT_EQ(b.storedRegion({{0, 0}, {2, 1}}), (Rect{{22, 0}, {1, 2}}));
}

TEST(SheetParsing, ReadsTheOtherFrameFormats) {
    // With no metadata there is neither a format number nor a texture name. The sheet must still
    // be read by the separate number keys, and its texture name stays empty.
    const std::string format0 =
        "<plist><dict><key>frames</key><dict><key>z.png</key><dict>"
        "<key>x</key><integer>3</integer><key>y</key><integer>4</integer>"
        "<key>width</key><integer>5</integer><key>height</key><integer>6</integer>"
        "<key>offsetX</key><real>0.5</real><key>offsetY</key><real>0</real>"
        "<key>originalWidth</key><integer>7</integer><key>originalHeight</key><integer>8</integer>"
        "</dict></dict></dict></plist>";
    // Format 3 has its own key names for the rectangle, the turn and the offset, so the number in
    // the metadata decides which keys are looked up.
    const std::string format3 =
        "<plist><dict><key>frames</key><dict><key>t.png</key><dict>"
        "<key>textureRect</key><string>{{2,2},{4,6}}</string>"
        "<key>textureRotated</key><true/><key>spriteOffset</key><string>{0,1}</string>"
        "<key>spriteSourceSize</key><string>{4,8}</string>"
        "</dict></dict><key>metadata</key><dict><key>format</key><integer>3</integer></dict>"
        "</dict></plist>";
    std::string error;
    const auto s0 = parseSpriteSheet(format0, &error);
    ASSERT_TRUE(s0) << error;
    EXPECT_EQ(s0->frames[0].second.rect, (Rect{{3, 4}, {5, 6}}));
    EXPECT_EQ(s0->frames[0].second.originalSize, (Size{7, 8}));
    EXPECT_TRUE(s0->textureFile.empty());
    const auto s3 = parseSpriteSheet(format3, &error);
    ASSERT_TRUE(s3) << error;
    EXPECT_TRUE(s3->frames[0].second.rotated);
    EXPECT_EQ(s3->frames[0].second.offset, (Vec2{0, 1}));
}

TEST(SheetParsing, RejectsWhatIsNoSheet) {
    const std::string goodFrame = plistFrame("a.png", "{{0,0},{8,4}}", false);
    // A sound sheet but for an entity in a frame name.
    std::string withEntities = plistSheet(plistFrame("&b;", "{{0,0},{8,4}}", false), "t.png");
    // Entities have to be declared inside the DOCTYPE, and a document may have only one, so the
    // existing one is replaced up to and including its closing bracket. Expanded, b would be three
    // times a, twelve letters, and the frame name would look ordinary; the parser has to refuse
    // instead.
    const auto doctype = withEntities.find("<!DOCTYPE");
    withEntities.replace(doctype, withEntities.find('>', doctype) + 1 - doctype,
                         "<!DOCTYPE plist [<!ENTITY a \"aaaa\"><!ENTITY b \"&a;&a;&a;\">]>");
    struct Case {
        const char* why;
        std::string xml;
    };
    // Where a case reuses goodFrame, the frame itself is sound, so only the damage named in the
    // label can cause the refusal. The width 1e39 fits a double but is above the largest float,
    // about 3.4e38, so checking that the text is a number is not enough.
    const Case cases[] = {
        {"empty", ""},
        {"not XML", "frames = {}"},
        {"cut off", plistSheet(goodFrame, "t.png").substr(0, 200)},
        {"other root", "<html><dict/></html>"},
        {"no frames", "<plist><dict><key>metadata</key><dict/></dict></plist>"},
        {"bad rectangle", plistSheet(plistFrame("a.png", "{{0,0},{8}}", false), "t.png")},
        {"empty rectangle", plistSheet(plistFrame("a.png", "{{0,0},{0,4}}", false), "t.png")},
        {"frame not a dict",
         "<plist><dict><key>frames</key><dict><key>a</key><string>x</string></dict></dict>"
         "</plist>"},
        {"unknown format", plistSheet(goodFrame, "t.png", 9)},
        // Sizes no float holds would reach the renderer as inf or nan.
        {"infinite width", plistSheet(plistFrame("a.png", "{{0,0},{1e39,4}}", false), "t.png")},
        {"nan height", plistSheet(plistFrame("a.png", "{{0,0},{8,+nan}}", false), "t.png")},
        {"nan width in format 0",
         "<plist><dict><key>frames</key><dict><key>a</key><dict><key>width</key><real>nan</real>"
         "<key>height</key><real>4</real></dict></dict><key>metadata</key><dict><key>format</key>"
         "<integer>0</integer></dict></dict></plist>"},
        {"entity expansion", withEntities},
    };
    for (const Case& c : cases) {
        // A fresh string for each case, so a message left by the previous one cannot pass for this
        // one's.
        std::string error;
        EXPECT_FALSE(parseSpriteSheet(c.xml, &error)) << c.why;
        EXPECT_FALSE(error.empty()) << c.why;
    }
}

class SheetLoading : public ::testing::Test {
  protected:
    void SetUp() override {
        director = makeDirector(320, 480, {dir.path().string()});
        ASSERT_TRUE(director);
    }
    // Declared before the director, so the directory is made before SetUp needs its path and is
    // removed only after the director is gone.
    TempDir dir;
    std::unique_ptr<Director> director;
};

TEST_F(SheetLoading, ASheetLoadsOnceAndItsFramesBecomeSprites) {
    writeQuadrantSheet(dir);
    Resources& res = director->resources();
    ASSERT_TRUE(res.addSpriteSheet("sheet.plist"));
    EXPECT_TRUE(res.isSheetLoaded("sheet.plist"));
    // Taken after the first load, as the count that a repeated load must not raise.
    const std::size_t textures = res.cachedTextureCount();
    // A second load, even after the file changed, keeps what is loaded.
    writeText(dir.file("sheet.plist"), "garbage");
    EXPECT_TRUE(res.addSpriteSheet("sheet.plist"));
    EXPECT_EQ(res.cachedTextureCount(), textures);

    const auto up = Sprite::createWithSpriteFrameName(res, "up.png");
    const auto turned = Sprite::createWithSpriteFrameName(res, "turned.png");
    ASSERT_TRUE(up && turned);
    EXPECT_EQ(up->contentSize(), (Size{8, 4}));
    EXPECT_EQ(turned->contentSize(), (Size{8, 4})) << "a rotated frame keeps its upright size";
    // Both frames point at the one texture of their sheet, not at a copy each.
    EXPECT_EQ(up->spriteFrame().texture, turned->spriteFrame().texture);
    EXPECT_EQ(Sprite::createWithSpriteFrameName(res, "missing.png"), nullptr);
    // The picture on show is known by its frame's name, also after a change and a refused one.
    EXPECT_EQ(up->pictureName(), "up.png");
    EXPECT_TRUE(up->setSpriteFrame(res, "turned.png"));
    EXPECT_FALSE(up->setSpriteFrame(res, "missing.png"));
    EXPECT_EQ(up->pictureName(), "turned.png");
}

TEST_F(SheetLoading, BrokenSheetsFailWithoutLoadingAnything) {
    // The picture is 4 x 4, so the 8 x 4 frame of the first sheet parses well but reaches past it.
    // That can be noticed only once the texture's real size is known.
    writePng(dir.file("small.png"), 4, 4, [](int, int) { return kRed; });
    writeText(dir.file("outside.plist"),
              plistSheet(plistFrame("big.png", "{{0,0},{8,4}}", false), "small.png"));
    writeText(dir.file("notexture.plist"),
              plistSheet(plistFrame("x.png", "{{0,0},{2,2}}", false), "absent.png"));
    writeText(dir.file("corrupt.plist"), "<plist><dict><key>frames</key>");
    Resources& res = director->resources();
    for (const char* name : {"outside.plist", "notexture.plist", "corrupt.plist", "none.plist"}) {
        EXPECT_FALSE(res.addSpriteSheet(name)) << name;
        EXPECT_FALSE(res.isSheetLoaded(name)) << name;
    }
    // The plists naming these two frames were readable, so their names must not be registered
    // before the whole sheet has been accepted.
    EXPECT_FALSE(res.spriteFrame("big.png"));
    EXPECT_FALSE(res.spriteFrame("x.png"));
}

TEST_F(SheetLoading, TexturesAreCachedByPath) {
    writePng(dir.file("a.png"), 4, 2, [](int, int) { return kBlue; });
    Resources& res = director->resources();
    const auto first = res.texture("a.png");
    ASSERT_TRUE(first);
    EXPECT_EQ(res.texture(dir.file("a.png")), first) << "relative and full names are one file";
    EXPECT_EQ(first->pixelWidth(), 4);
    EXPECT_EQ(res.texture("nothing.png"), nullptr);
    writeText(dir.file("junk.png"), "not an image");
    // A file that exists but cannot be decoded gives null just like a missing one, and creating a
    // sprite from it passes the null on.
    EXPECT_EQ(res.texture("junk.png"), nullptr);
    EXPECT_EQ(Sprite::create(res, "junk.png"), nullptr);
}

TEST_F(SheetLoading, FilesAreFoundThroughTheSearchPathsInOrder) {
    TempDir second;
    std::filesystem::create_directories(second.path() / "docs");
    std::filesystem::create_directories(dir.path() / "docs");
    writeText(second.file("docs/policy.html"), "second");
    writeText(second.file("docs/only.html"), "only here");
    writeText(dir.file("docs/policy.html"), "first");
    Resources& res = director->resources();
    // The added path comes after the one given in SetUp: a file in both directories is taken from
    // the first, and the second is asked only for what the first lacks.
    res.addSearchPath(second.path().string());
    EXPECT_EQ(res.readFile("docs/policy.html"), "first");
    EXPECT_EQ(res.readFile("docs/only.html"), "only here");
    EXPECT_EQ(res.readFile("docs/none.html"), std::nullopt);
    EXPECT_EQ(res.fullPath(""), "");
}

TEST_F(SheetLoading, SpriteFromAFileRectangle) {
    writePng(dir.file("strip.png"), 8, 4, quadrant);
    Resources& res = director->resources();
    const auto part = Sprite::createWithRect(res, "strip.png", {{4, 0}, {4, 2}});
    ASSERT_TRUE(part);
    EXPECT_EQ(part->contentSize(), (Size{4, 2}));
    // Setting a texture drops the earlier rectangle and shows the whole picture, so the size grows
    // from 4 x 2 to 8 x 4. The refused change after it must leave size and name alone.
    EXPECT_TRUE(part->setTexture(res, "strip.png"));
    EXPECT_EQ(part->contentSize(), (Size{8, 4}));
    EXPECT_FALSE(part->setTexture(res, "absent.png"));
    EXPECT_EQ(part->contentSize(), (Size{8, 4}));
    EXPECT_EQ(part->pictureName(), "strip.png");
    // Columns 6 to 9 are asked for, but the picture ends at column 7.
    EXPECT_EQ(Sprite::createWithRect(res, "strip.png", {{6, 0}, {4, 2}}), nullptr)
        << "a rectangle past the image edge";
}

TEST_F(SheetLoading, ContentScaleTurnsPixelsIntoPoints) {
    writePng(dir.file("bg.png"), 64, 32, [](int, int) { return kWhite; });
    // Set before the sprite is made, so that its size is worked out with this factor: 64 / 2 = 32
    // and 32 / 2 = 16.
    director->setContentScaleFactor(2);
    const auto bg = Sprite::create(director->resources(), "bg.png");
    ASSERT_TRUE(bg);
    EXPECT_EQ(bg->contentSize(), (Size{32, 16}));
}

}  // namespace
}  // namespace platform
