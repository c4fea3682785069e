// Every asset of the table, loaded the way the scenes load it: through the platform layer.
#include "platform/audio/SoundPlayer.h"
#include "platform/core/Resources.h"
#include "tools/assetgen/AssetTable.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace assetgen {
namespace {

TEST(PlatformLoad, EveryTableAssetLoadsThroughThePlatform) {
    const auto text = readTextFile(TAVLON_SOURCE_DIR "/tools/assetgen/assets.tsv");
    ASSERT_TRUE(text);
    const auto table = parseAssetTable(*text);
    ASSERT_TRUE(table.ok());
    ASSERT_EQ(TTF_Init(), 0);
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    {
        platform::Resources res;
        res.setSearchPaths({TAVLON_ASSET_DIR});
        res.setContentScaleFactor(2048.0f / 480.0f);
        platform::SoundPlayer sounds(TAVLON_ASSET_DIR);
        for (const Asset& a : table.rows) {  // sheets first, so frames can be looked up after
            if (a.isSheet()) {
                EXPECT_TRUE(res.addSpriteSheet(a.name)) << a.name;
            }
        }
        for (const Asset& a : table.rows) {
            if (a.isFrame()) {
                const auto frame = res.spriteFrame(a.name);
                ASSERT_TRUE(frame) << a.name;
                EXPECT_EQ(std::lround(frame->geometry.rect.size.width), a.width) << a.name;
                EXPECT_EQ(std::lround(frame->geometry.rect.size.height), a.height) << a.name;
            } else if (a.recipe == "font") {
                EXPECT_NE(res.font(a.name, 24), nullptr) << a.name;
                EXPECT_EQ(res.fullPath(a.name).empty(), false)
                    << "system font used instead of " << a.name;
            } else if (a.recipe == "sound") {
                EXPECT_TRUE(sounds.preload(a.name)) << a.name;
            } else if (!a.isSheet()) {
                const auto texture = res.texture(a.name);
                ASSERT_NE(texture, nullptr) << a.name;
                EXPECT_EQ(texture->pixelWidth(), a.width) << a.name;
                EXPECT_EQ(texture->pixelHeight(), a.height) << a.name;
            }
        }
    }
    ::unsetenv("SDL_AUDIODRIVER");
    TTF_Quit();
}

}  // namespace
}  // namespace assetgen
