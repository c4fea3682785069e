// Pictures from outside: PNG and JPEG decode; anything else, anything cut short, and anything
// whose header claims a picture beyond the limits gives none, before it is decompressed.
#include <SDL.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <utility>

#include "platform/core/ImageDecode.h"
#include "tests/support/PictureBytes.h"

namespace {

using tavlon_test::pictureBytes;
using tavlon_test::PictureFormat;

std::string png(int width, int height) {
    return pictureBytes(width, height, PictureFormat::Png);
}

// The same JPEG with its frame header saying another size.
std::string withJpegSize(std::string jpeg, std::uint16_t width, std::uint16_t height) {
    for (std::size_t i = 2; i + 9 < jpeg.size(); ++i) {
        if (static_cast<unsigned char>(jpeg[i]) == 0xFF &&
            static_cast<unsigned char>(jpeg[i + 1]) == 0xC0) {
            jpeg[i + 5] = static_cast<char>(height >> 8);
            jpeg[i + 6] = static_cast<char>(height);
            jpeg[i + 7] = static_cast<char>(width >> 8);
            jpeg[i + 8] = static_cast<char>(width);
            break;
        }
    }
    return jpeg;
}

TEST(ImageDecode, DecodesPngAndJpegWithinTheLimitsAndNothingElse) {
    const std::string jpeg = pictureBytes(40, 30, PictureFormat::Jpeg);
    const struct {
        const char* what;
        std::string bytes;
        int maxSide;
        int width;  // 0: no picture
        int height;
    } cases[] = {
        {"a PNG", png(132, 100), 2048, 132, 100},
        {"a JPEG", jpeg, 2048, 40, 30},
        {"a PNG of exactly the limit", png(256, 8), 256, 256, 8},
        {"a PNG one pixel over the limit", png(257, 8), 256, 0, 0},
        {"a PNG thousands of pixels high", png(8, 30000), 2048, 0, 0},
        {"the same under a limit it fits", png(8, 3000), 4096, 8, 3000},
        {"a JPEG claiming 60000 pixels a side", withJpegSize(jpeg, 60000, 60000), 2048, 0, 0},
        {"a PNG cut short", png(132, 100).substr(0, 60), 2048, 0, 0},
        {"a JPEG cut short", jpeg.substr(0, jpeg.size() / 3), 2048, 0, 0},
        {"a GIF", std::string("GIF89a\x01\x00\x01\x00\x00\x00\x00;", 13), 2048, 0, 0},
        {"a BMP", std::string("BM") + std::string(60, '\0'), 2048, 0, 0},
        {"HTML", "<html><body>not found</body></html>", 2048, 0, 0},
        {"nothing", "", 2048, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const platform::SurfacePtr picture = platform::decodeImage(c.bytes, {c.maxSide});
        ASSERT_EQ(picture != nullptr, c.width > 0);
        if (!picture) continue;
        EXPECT_EQ(picture->w, c.width);
        EXPECT_EQ(picture->h, c.height);
    }
}

// A portrait for a round frame: the middle square of a wide picture, opaque inside the disc
// (nearly so at its edge), clear in the corners, its colours untouched.
TEST(ImageDecode, CutsTheMiddleDiscOutOfAPicture) {
    const platform::SurfacePtr picture = platform::decodeImage(png(30, 20));
    ASSERT_NE(picture, nullptr);
    const platform::SurfacePtr disc = platform::cutToDisc(*picture);
    ASSERT_NE(disc, nullptr);
    ASSERT_EQ(disc->w, 20);
    ASSERT_EQ(disc->h, 20);
    const auto pixel = [&](int x, int y) {
        const auto* at = static_cast<const std::uint8_t*>(disc->pixels) + y * disc->pitch + x * 4;
        return std::array<int, 4>{at[0], at[1], at[2], at[3]};
    };
    EXPECT_EQ(pixel(10, 10), (std::array<int, 4>{51, 102, 153, 255}));
    EXPECT_GT(pixel(0, 10)[3], 240) << "the disc reaches the edge";
    EXPECT_GT(pixel(10, 19)[3], 240);
    for (const auto& [x, y] : {std::pair{0, 0}, {19, 0}, {0, 19}, {19, 19}, {2, 2}})
        EXPECT_EQ(pixel(x, y)[3], 0) << x << "," << y;
    const int edge = pixel(2, 3)[3];  // partly in the disc
    EXPECT_GT(edge, 0);
    EXPECT_LT(edge, 255);
}

}  // namespace
