// Every asset of the table, loaded the way the scenes load it: through the platform layer.
#include "platform/audio/SoundPlayer.h"
#include "platform/core/Resources.h"
#include "tools/assetgen/AssetTable.h"
#include "tools/assetgen/Generator.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace assetgen {
namespace {

struct Set {
    std::string dir;
    float contentScale;  // the content scale factor that picks this set
    double scale;        // its pixel sizes relative to the table
};

// A scaled set holds only pictures; the font and the sounds come from the large set, found
// second on the search path.
TEST(PlatformLoad, EveryTableAssetLoadsThroughThePlatformAtEveryContentScale) {
    const auto text = readTextFile(TAVLON_SOURCE_DIR "/tools/assetgen/assets.tsv");
    ASSERT_TRUE(text);
    const auto table = parseAssetTable(*text);
    ASSERT_TRUE(table.ok());
    ASSERT_EQ(TTF_Init(), 0);
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    const std::string large = TAVLON_ASSET_DIR;
    for (const Set& set :
         {Set{large, 2048.0f / 480.0f, 1.0}, Set{large + "-medium", 1024.0f / 480.0f, 0.5},
          Set{large + "-small", 1.0f, 0.234375}}) {
        SCOPED_TRACE(set.dir);
        platform::Resources res;
        res.setSearchPaths({set.dir, large});
        res.setContentScaleFactor(set.contentScale);
        platform::SoundPlayer sounds(large);
        for (const Asset& a : table.rows) {  // sheets first, so frames can be looked up after
            if (a.isSheet()) {
                EXPECT_TRUE(res.addSpriteSheet(a.name)) << a.name;
                EXPECT_EQ(res.fullPath(a.name).rfind(set.dir + "/", 0), 0u)
                    << a.name << " came from another set";
            }
        }
        for (const Asset& a : table.rows) {
            const int w = scaledSize(a.width, set.scale), h = scaledSize(a.height, set.scale);
            if (a.isFrame()) {
                const auto frame = res.spriteFrame(a.name);
                ASSERT_TRUE(frame) << a.name;
                EXPECT_EQ(std::lround(frame->geometry.rect.size.width), w) << a.name;
                EXPECT_EQ(std::lround(frame->geometry.rect.size.height), h) << a.name;
            } else if (a.recipe == "font") {
                EXPECT_NE(res.font(a.name, 24), nullptr) << a.name;
                EXPECT_FALSE(res.fullPath(a.name).empty())
                    << "system font used instead of " << a.name;
            } else if (a.recipe == "sound") {
                EXPECT_TRUE(sounds.preload(a.name)) << a.name;
            } else if (!a.isSheet()) {
                const auto texture = res.texture(a.name);
                ASSERT_NE(texture, nullptr) << a.name;
                EXPECT_EQ(texture->pixelWidth(), w) << a.name;
                EXPECT_EQ(texture->pixelHeight(), h) << a.name;
            }
        }
    }
    ::unsetenv("SDL_AUDIODRIVER");
    TTF_Quit();
}

}  // namespace
}  // namespace assetgen
