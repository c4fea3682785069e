#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <tuple>
#include <vector>

#include "CoreTestSupport.h"
#include "SheetFixtures.h"
#include "platform/core/Label.h"
#include "platform/core/Layers.h"
#include "platform/core/Scale9Sprite.h"
#include "platform/core/Scene.h"
#include "platform/core/Sprite.h"
#include "platform/core/Texture.h"

namespace platform {
namespace {

using namespace platform::testing;

// Renders through the software renderer and checks the screenshot at sample pixels. The
// frame equals the 320 x 480 design, so design (x, y) is pixel (x, 479 - y) for a pixel row.
class Render : public ::testing::Test {
  protected:
    void SetUp() override {
        director = makeDirector(320, 480, {dir.path().string()});
        ASSERT_TRUE(director);
        director->runWithScene(Scene::create());
        scene = director->runningScene();
    }
    Surface shot() {
        const std::string path = dir.file("shot.png");
        std::string error;
        EXPECT_TRUE(director->saveScreenshot(path, &error)) << error;
        return loadImage(path);
    }
    // The colour at design point (x, y).
    static Color4B at(const Surface& s, float x, float y) {
        return pixelAt(s.get(), static_cast<int>(x), static_cast<int>(479.5f - y));
    }

    TempDir dir;
    std::unique_ptr<Director> director;
    Scene* scene = nullptr;
};

TEST_F(Render, OpacityCascadesFromAPlainNodeOntoTheFrame) {
    scene->addChild(LayerColor::create({0, 0, 255, 255}, {320, 480}));
    Node* half = scene->addChild(Node::create());
    half->setOpacity(128);
    half->setPosition(10, 10);
    half->addChild(LayerColor::create({255, 255, 255, 255}, {100, 100}));
    auto red = LayerColor::create({255, 0, 0, 255}, {20, 20});
    red->setPosition(50, 50);
    half->addChild(std::move(red));
    const Surface s = shot();
    ASSERT_TRUE(s);
    EXPECT_TRUE(near(at(s, 300, 300), kBlue));
    EXPECT_TRUE(near(at(s, 20, 20), {128, 128, 255, 255}));
    // Both layers take the half opacity: half red over the half-white blue.
    EXPECT_TRUE(near(at(s, 70, 70), {192, 64, 128, 255}));
}

TEST_F(Render, AFaintColourLayerLeavesItsChildrenOpaque) {
    // A dialog veil: grey at 28 of 255 over the scene, a popup on it in full colour.
    scene->addChild(LayerColor::create({0, 0, 255, 255}, {320, 480}));
    Node* veil = scene->addChild(LayerColor::create({166, 166, 166, 28}, {320, 480}), 200);
    auto popup = LayerColor::create({0, 255, 0, 255}, {100, 100});
    popup->setPosition(110, 190);
    veil->addChild(std::move(popup));
    const Surface s = shot();
    ASSERT_TRUE(s);
    EXPECT_TRUE(near(at(s, 160, 240), kGreen));
    EXPECT_TRUE(near(at(s, 20, 20), {18, 18, 245, 255})) << "the veil over the blue";
}

TEST_F(Render, SheetFramesShowUprightWhetherStoredRotatedOrNot) {
    writeQuadrantSheet(dir);
    Resources& res = director->resources();
    ASSERT_TRUE(res.addSpriteSheet("sheet.plist"));
    for (const char* name : {"up.png", "turned.png"}) {
        scene->removeAllChildren();
        auto sprite = Sprite::createWithSpriteFrameName(res, name);
        ASSERT_TRUE(sprite);
        sprite->setScale(10);  // 80 x 40 points
        sprite->setPosition(160, 240);
        scene->addChild(std::move(sprite));
        const Surface s = shot();
        ASSERT_TRUE(s);
        if (std::getenv("KEEP_SHOT")) IMG_SavePNG(s.get(), (std::string("/tmp/") + name).c_str());
        EXPECT_TRUE(near(at(s, 130, 255), kRed)) << name << " top-left";
        EXPECT_TRUE(near(at(s, 190, 255), kGreen)) << name << " top-right";
        EXPECT_TRUE(near(at(s, 130, 225), kBlue)) << name << " bottom-left";
        EXPECT_TRUE(near(at(s, 190, 225), kWhite)) << name << " bottom-right";
        EXPECT_TRUE(near(at(s, 110, 240), kBlack)) << name << " outside";
    }
}

TEST_F(Render, RepeatedScaledDrawsLookTheSameAndKeepTheirTint) {
    // The software path scales a picture once and reuses it from the second frame on.
    writePng(dir.file("q.png"), 8, 4, quadrant);
    auto sprite = Sprite::create(director->resources(), "q.png");
    ASSERT_TRUE(sprite);
    sprite->setScale(10);
    sprite->setPosition(160, 240);
    Sprite* s = scene->addChild(std::move(sprite));
    for (int frame = 0; frame < 3; ++frame) {
        const Surface img = shot();
        EXPECT_TRUE(near(at(img, 121, 259), kRed)) << "frame " << frame;
        EXPECT_TRUE(near(at(img, 198, 259), kGreen)) << "frame " << frame;
        EXPECT_TRUE(near(at(img, 121, 221), kBlue)) << "frame " << frame;
        EXPECT_TRUE(near(at(img, 198, 221), kWhite)) << "frame " << frame;
        EXPECT_TRUE(near(at(img, 118, 240), kBlack)) << "frame " << frame;
    }
    s->setColor({255, 0, 0});
    s->setOpacity(128);
    const Surface tinted = shot();
    EXPECT_TRUE(near(at(tinted, 198, 221), {128, 0, 0, 255})) << "white tinted red, half";
    EXPECT_TRUE(near(at(tinted, 198, 259), kBlack)) << "green tinted red is black";
}

TEST_F(Render, PicturesWithSeeThroughPixelsStillBlendWherePartsAreOpaque) {
    // Opaque pictures are copied rather than blended; one faint or clear pixel must keep a
    // picture blended, drawn as it is or scaled, first frame or later.
    writePng(dir.file("solid.png"), 8, 4, quadrant);
    writePng(dir.file("holed.png"), 8, 4, [](int x, int y) {
        return x == 2 && y == 1 ? Color4B{0, 0, 0, 0} : quadrant(x, y);
    });
    scene->addChild(LayerColor::create({0, 0, 255, 255}, {320, 480}), -1);
    constexpr int kPicture = 7;
    for (const float scale : {1.0f, 10.0f}) {
        for (const char* file : {"solid.png", "holed.png"}) {
            scene->removeChildByTag(kPicture);
            auto sprite = Sprite::create(director->resources(), file);
            ASSERT_TRUE(sprite);
            sprite->setTag(kPicture);
            sprite->setAnchorPoint({0, 0});
            sprite->setScale(scale);
            sprite->setPosition(100, 200);
            Sprite* shown = scene->addChild(std::move(sprite));
            // Pixel (2, 1) of the picture, from the top, at its centre.
            const float x = 100 + 2.5f * scale, y = 200 + 2.5f * scale;
            const bool holed = std::string(file) == "holed.png";
            // Scaling filters in a little of the neighbours; copied unblended, the hole would
            // be black.
            const int tolerance = holed ? 40 : 3;
            for (int frame = 0; frame < 3; ++frame) {
                const Surface img = shot();
                ASSERT_TRUE(img);
                EXPECT_TRUE(near(at(img, x, y), holed ? kBlue : kRed, tolerance))
                    << file << " at scale " << scale << ", frame " << frame;
            }
            shown->setOpacity(128);
            const Surface faded = shot();
            EXPECT_TRUE(near(at(faded, x, y), holed ? kBlue : Color4B{128, 0, 127, 255}, tolerance))
                << file << " at half opacity, scale " << scale;
        }
    }
}

// Pictures made from the alpha of each pixel, uploaded to a software renderer of their own.
class TextureOpacity : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(renderer_); }
    void TearDown() override {
        textures_.clear();  // before their renderer
        SDL_DestroyRenderer(renderer_);
    }
    template <class Alpha>
    Texture& picture(int w, int h, Alpha alpha) {
        Surface pixels(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888));
        EXPECT_TRUE(pixels);
        for (int y = 0; pixels && y < h; ++y) {
            auto* row =
                reinterpret_cast<Uint32*>(static_cast<Uint8*>(pixels->pixels) + y * pixels->pitch);
            for (int x = 0; x < w; ++x) row[x] = static_cast<Uint32>(alpha(x, y)) << 24 | 0x336699;
        }
        textures_.push_back(std::make_unique<Texture>(SurfacePtr(pixels.release())));
        return *textures_.back();
    }
    bool upload(Texture& texture) { return texture.upload(renderer_, owner_) != nullptr; }

  private:
    Surface target_{SDL_CreateRGBSurfaceWithFormat(0, 16, 16, 32, SDL_PIXELFORMAT_ARGB8888)};
    SDL_Renderer* renderer_ = SDL_CreateSoftwareRenderer(target_.get());
    std::shared_ptr<char> owner_ = std::make_shared<char>();
    std::vector<std::unique_ptr<Texture>> textures_;
};

TEST_F(TextureOpacity, ARegionIsOpaqueOnlyIfEveryPixelOfItIs) {
    // Columns 0-3 opaque, column 4 opaque but for a nearly opaque pixel in row 2, 5-7 clear.
    Texture& texture = picture(8, 4, [](int x, int y) {
        return x < 4 ? 255 : x == 4 ? (y == 2 ? 254 : 255) : 0;
    });
    EXPECT_FALSE(texture.opaque({0, 0, 4, 4})) << "unknown before the upload";
    ASSERT_TRUE(upload(texture));
    const struct {
        SDL_Rect region;
        bool opaque;
    } cases[] = {
        {{0, 0, 4, 4}, true},  {{1, 1, 2, 2}, true},  {{0, 0, 5, 2}, true},
        {{0, 0, 5, 3}, false}, {{4, 2, 1, 1}, false}, {{3, 0, 3, 1}, false},
        {{6, 0, 2, 4}, false}, {{2, 2, 4, 4}, false}, {{0, 0, 0, 0}, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(texture.opaque(c.region), c.opaque)
            << c.region.x << "," << c.region.y << " " << c.region.w << "x" << c.region.h;
        EXPECT_EQ(texture.opaque(c.region), c.opaque) << "asked again";
    }
}

TEST_F(TextureOpacity, TheOpaqueCoreIsTheMiddleRowsRunAsFarUpAndDownAsItStaysOpaque) {
    // 12 x 8: clear column 0 and row 0, a faint pixel at (10, 6), the rest opaque; rows 1-2
    // are opaque from column 2 only.
    Texture& texture = picture(12, 8, [](int x, int y) {
        const bool clear = x == 0 || y == 0 || (y < 3 && x < 2) || (x == 10 && y == 6);
        return clear ? 100 : 255;
    });
    ASSERT_TRUE(upload(texture));
    const struct {
        SDL_Rect region;
        Texture::Core core;
    } cases[] = {
        {{0, 0, 12, 8}, {1, 3, 12, 6}},  // middle row 4: columns 1-11, rows 3-5 hold them
        {{2, 1, 8, 7}, {0, 0, 8, 7}},    // wholly opaque
        {{0, 0, 1, 8}, {0, 0, 0, 0}},    // clear
        {{8, 4, 4, 4}, {0, 0, 2, 4}},    // its middle row 6 is opaque in columns 8-9 only
    };
    for (const auto& c : cases) {
        const Texture::Core core = texture.opaqueCore(c.region);
        EXPECT_EQ(std::tie(core.x0, core.y0, core.x1, core.y1),
                  std::tie(c.core.x0, c.core.y0, c.core.x1, c.core.y1))
            << c.region.x << "," << c.region.y << " " << c.region.w << "x" << c.region.h;
    }
}

// A frame with a clear margin and a soft edge (a list row's picture): the software path copies
// its opaque core and blends the rest, drawn as it is or scaled, first frame or later.
Color4B framed(int x, int y) {
    const int edge = std::min({x, y, 99 - x, 99 - y});
    if (edge < 4) return {0, 0, 0, 0};
    if (edge < 8) return {255, 255, 255, 128};
    return kRed;
}

TEST_F(Render, AFramedPictureIsCopiedInItsOpaqueCoreAndBlendedAtItsSoftEdge) {
    writePng(dir.file("framed.png"), 100, 100, framed);
    scene->addChild(LayerColor::create({0, 0, 255, 255}, {320, 480}), -1);
    for (const float scale : {1.0f, 2.0f}) {
        scene->removeAllChildren();
        scene->addChild(LayerColor::create({0, 0, 255, 255}, {320, 480}), -1);
        auto sprite = Sprite::create(director->resources(), "framed.png");
        ASSERT_TRUE(sprite);
        sprite->setAnchorPoint({0, 0});
        sprite->setScale(scale);
        sprite->setPosition(50, 100);
        scene->addChild(std::move(sprite));
        // Picture column x, row 50, from its left.
        const auto column = [&](const Surface& img, float x) {
            return at(img, 50 + (x + 0.5f) * scale, 100 + 50.5f * scale);
        };
        for (int frame = 0; frame < 3; ++frame) {
            SCOPED_TRACE(::testing::Message() << "scale " << scale << ", frame " << frame);
            const Surface img = shot();
            ASSERT_TRUE(img);
            EXPECT_TRUE(near(column(img, 2), kBlue)) << "the clear margin";
            EXPECT_TRUE(near(column(img, 5.5f), {128, 128, 255, 255}, 4)) << "the soft edge blends";
            EXPECT_TRUE(near(column(img, 9), kRed, 3));
            EXPECT_TRUE(near(column(img, 50), kRed, 0)) << "the core";
            EXPECT_TRUE(near(column(img, 94.5f), {128, 128, 255, 255}, 4));
        }
    }
}

TEST_F(Render, RotatedAndFlippedSpritesTurnAboutTheirAnchor) {
    writePng(dir.file("q.png"), 8, 4, quadrant);
    auto sprite = Sprite::create(director->resources(), "q.png");
    ASSERT_TRUE(sprite);
    sprite->setScale(10);
    sprite->setPosition(160, 240);
    sprite->setRotation(180);
    Sprite* s = scene->addChild(std::move(sprite));
    Surface img = shot();
    EXPECT_TRUE(near(at(img, 130, 255), kWhite)) << "half a turn brings bottom-right up-left";
    EXPECT_TRUE(near(at(img, 190, 225), kRed));
    s->setRotation(0);
    s->setFlippedX(true);
    img = shot();
    EXPECT_TRUE(near(at(img, 130, 255), kGreen));
    EXPECT_TRUE(near(at(img, 190, 225), kBlue));
}

// A sprite between pixels is drawn on the nearest ones, the first frame (scaled on the fly)
// and the later ones (from the pre-scaled copy) alike, upright or half-turned: a blitter that
// cut the fraction off would draw it up to a pixel left of and above its place.
TEST_F(Render, ASpriteBetweenPixelsLandsOnTheNearestOnes) {
    writePng(dir.file("q.png"), 8, 4, quadrant);
    for (const float turn : {0.0f, 180.0f}) {
        scene->removeAllChildren();
        auto sprite = Sprite::create(director->resources(), "q.png");
        ASSERT_TRUE(sprite);
        sprite->setScale(10);                 // 80 x 40 points
        sprite->setPosition(160.7f, 239.3f);  // spans x 120.7..200.7, y 219.3..259.3
        sprite->setRotation(turn);
        scene->addChild(std::move(sprite));
        const Color4B left = turn == 0 ? kRed : kWhite;
        for (int frame = 0; frame < 2; ++frame) {
            const Surface s = shot();
            ASSERT_TRUE(s);
            // pixel column 120 is nearer outside, 121 inside; the top edge 259.3 rounds to the
            // frame row 221 (480 - 259), so row 220 stays outside
            EXPECT_TRUE(near(pixelAt(s.get(), 120, 230), kBlack)) << turn << " frame " << frame;
            EXPECT_TRUE(near(pixelAt(s.get(), 121, 230), left)) << turn << " frame " << frame;
            EXPECT_TRUE(near(pixelAt(s.get(), 150, 220), kBlack)) << turn << " frame " << frame;
            EXPECT_TRUE(near(pixelAt(s.get(), 150, 221), left)) << turn << " frame " << frame;
        }
    }
}

TEST_F(Render, NineSliceKeepsItsCornersAndStretchesTheMiddle) {
    // 30 x 30: a 10-pixel red border around a green middle.
    writePng(dir.file("box.png"), 30, 30, [](int x, int y) {
        const bool border = x < 10 || x >= 20 || y < 10 || y >= 20;
        return border ? kRed : kGreen;
    });
    auto box = Scale9Sprite::create(director->resources(), "box.png", {10, 10, 10, 10});
    ASSERT_TRUE(box);
    EXPECT_EQ(box->contentSize(), (Size{30, 30}));
    box->setContentSize({200, 100});
    box->setPosition(160, 240);  // spans x 60..260, y 190..290
    scene->addChild(std::move(box));
    const Surface s = shot();
    ASSERT_TRUE(s);
    EXPECT_TRUE(near(at(s, 65, 195), kRed)) << "corner";
    EXPECT_TRUE(near(at(s, 160, 285), kRed)) << "top edge";
    // A plain stretch would make the border 67 points wide; the slices keep it 10.
    EXPECT_TRUE(near(at(s, 75, 240), kGreen));
    EXPECT_TRUE(near(at(s, 160, 205), kGreen));
    EXPECT_TRUE(near(at(s, 160, 240), kGreen));
    EXPECT_TRUE(near(at(s, 255, 240), kRed)) << "right edge";
}

TEST_F(Render, LayerMultiplexShowsOneLayer) {
    std::vector<std::unique_ptr<Node>> layers;
    layers.push_back(LayerColor::create({255, 0, 0, 255}, {320, 480}));
    layers.push_back(LayerColor::create({0, 255, 0, 255}, {320, 480}));
    LayerMultiplex* mux = scene->addChild(LayerMultiplex::create(std::move(layers)));
    EXPECT_TRUE(near(at(shot(), 100, 100), kRed));
    mux->switchTo(1);
    EXPECT_TRUE(near(at(shot(), 100, 100), kGreen));
    mux->switchTo(7);
    EXPECT_EQ(mux->enabledIndex(), 1u);
}

class Labels : public Render {
  protected:
    void SetUp() override {
        Render::SetUp();
        if (director && director->resources().systemFontFile().empty()) {
            GTEST_SKIP() << "no system font on this machine (install fonts-wqy-microhei)";
        }
    }
};

// Counts pixels in a design rectangle that differ from black.
int inkIn(const Surface& s, Rect r) {
    int ink = 0;
    for (int y = static_cast<int>(r.minY()); y < static_cast<int>(r.maxY()); ++y) {
        for (int x = static_cast<int>(r.minX()); x < static_cast<int>(r.maxX()); ++x) {
            const Color4B c = pixelAt(s.get(), x, 479 - y);
            if (c.r + c.g + c.b > 60) ++ink;
        }
    }
    return ink;
}

TEST_F(Labels, CjkTextRendersInItsColourInsideItsBox) {
    Resources& res = director->resources();
    auto label = Label::createWithSystemFont(res, "请勾选同意后才能登录！", "Arial", 20);
    ASSERT_TRUE(label->hasFont());
    const Size size = label->contentSize();
    EXPECT_GT(size.width, 150) << "eleven wide glyphs at 20 points";
    EXPECT_GT(size.height, 15);
    label->setPosition(160, 240);
    label->setTextColor({255, 0, 0, 255});
    scene->addChild(std::move(label));
    const Surface s = shot();
    ASSERT_TRUE(s);
    const Rect box{{160 - size.width / 2, 240 - size.height / 2}, size};
    EXPECT_GT(inkIn(s, box), 200);
    EXPECT_EQ(inkIn(s, {{0, 0}, {320, box.minY() - 2}}), 0) << "nothing below the box";
    // Every inked pixel is a shade of red.
    bool onlyRed = true;
    for (int y = static_cast<int>(box.minY()); y < static_cast<int>(box.maxY()); ++y) {
        for (int x = static_cast<int>(box.minX()); x < static_cast<int>(box.maxX()); ++x) {
            const Color4B c = pixelAt(s.get(), x, 479 - y);
            if (c.g > 10 || c.b > 10) onlyRed = false;
        }
    }
    EXPECT_TRUE(onlyRed);
}

TEST_F(Labels, TextIsRasterisedOnlyWhenItChanges) {
    auto label = Label::createWithSystemFont(director->resources(), "將 帥", "", 16);
    const int first = label->renderCount();
    label->setTextColor({0, 255, 0, 255});
    label->setOpacity(100);
    label->setString("將 帥");
    EXPECT_EQ(label->renderCount(), first);
    const float narrow = label->contentSize().width;
    label->setString("將 帥 車 馬");
    EXPECT_EQ(label->renderCount(), first + 1);
    EXPECT_GT(label->contentSize().width, narrow);
}

TEST_F(Labels, WrapsAtTheLineWidthAndAligns) {
    Resources& res = director->resources();
    const std::string text = "one two three four five six seven eight";
    auto wide = Label::createWithSystemFont(res, text, "", 14);
    auto wrapped = Label::createWithSystemFont(res, text, "", 14, 100, TextAlignment::Right);
    EXPECT_FLOAT_EQ(wrapped->contentSize().width, 100);
    EXPECT_GT(wrapped->contentSize().height, 2.5f * wide->contentSize().height);
    // Right-aligned: the right margin of the box has ink, the left rarely all rows.
    wrapped->setAnchorPoint({0, 0});
    wrapped->setPosition(100, 100);
    const float h = wrapped->contentSize().height;
    scene->addChild(std::move(wrapped));
    const Surface s = shot();
    EXPECT_GT(inkIn(s, {{185, 100}, {15, h}}), 0);
    EXPECT_EQ(inkIn(s, {{0, 100}, {99, h}}), 0) << "nothing left of the box";
}

TEST_F(Labels, EmptyTextHasALineOfHeightAndNoInk) {
    auto label = Label::createWithTTF(director->resources(), "", "fonts/none.ttf", 18);
    EXPECT_TRUE(label->hasFont()) << "a missing font file falls back to the system font";
    EXPECT_EQ(label->contentSize().width, 0);
    EXPECT_GT(label->contentSize().height, 0);
    scene->addChild(std::move(label));
    EXPECT_EQ(inkIn(shot(), {{0, 0}, {320, 480}}), 0);
}

TEST_F(Labels, AFontWithoutTheGlyphsGivesWayToTheSystemFont) {
    const std::string latinOnly = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    if (!std::filesystem::exists(latinOnly)) GTEST_SKIP() << "needs " << latinOnly;
    Resources& res = director->resources();
    const auto system = Label::createWithSystemFont(res, "帥車", "", 20);
    const auto fallen = Label::createWithTTF(res, "帥車", latinOnly, 20);
    EXPECT_EQ(fallen->contentSize(), system->contentSize()) << "drawn with the system font";
    const auto latin = Label::createWithTTF(res, "Tavlon", latinOnly, 20);
    const auto latinSystem = Label::createWithSystemFont(res, "Tavlon", "", 20);
    EXPECT_NE(latin->contentSize(), latinSystem->contentSize()) << "covered text keeps its font";
}

TEST_F(Labels, StatsLineShowsInTheCornerOnlyWhenAskedFor) {
    auto yellowInCorner = [this] {
        const Surface s = shot();
        int yellow = 0;
        for (int y = 440; y < 480; ++y) {
            for (int x = 0; x < 200; ++x) {
                const Color4B c = pixelAt(s.get(), x, y);
                if (c.r > 128 && c.g > 128 && c.b < 64) ++yellow;
            }
        }
        return yellow;
    };
    EXPECT_EQ(yellowInCorner(), 0);
    director->setDisplayStats(true);
    director->advance(1.0);
    EXPECT_GT(yellowInCorner(), 20);
    director->setDisplayStats(false);
    EXPECT_EQ(yellowInCorner(), 0);
}

TEST_F(Render, ScreenshotToAnUnwritablePlaceFails) {
    std::string error;
    EXPECT_FALSE(director->saveScreenshot(dir.file("no/such/folder/shot.png"), &error));
    EXPECT_FALSE(error.empty());
}

}  // namespace
}  // namespace platform
