// Pictures from outside: PNG and JPEG decode; anything else, anything cut short, and anything
// whose header claims a picture beyond the limits gives none, before it is decompressed.
#include <gtest/gtest.h>
#include <zlib.h>

#include <SDL.h>
#include <SDL_image.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/core/ImageDecode.h"

namespace {

void put32(std::string& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>(v >> shift));
}

void chunk(std::string& png, const char* type, const std::string& data) {
    put32(png, static_cast<std::uint32_t>(data.size()));
    const std::string body = std::string(type, 4) + data;
    png += body;
    put32(png, static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(body.data()),
                                                static_cast<uInt>(body.size()))));
}

// A sound grey PNG of any size: a few kilobytes even when it is thousands of pixels a side.
std::string greyPng(std::uint32_t width, std::uint32_t height) {
    std::string raw(static_cast<std::size_t>(width + 1) * height, '\0');
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    std::string packed(packedSize, '\0');
    compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize,
              reinterpret_cast<const Bytef*>(raw.data()), static_cast<uLong>(raw.size()), 9);
    packed.resize(packedSize);
    std::string png("\x89PNG\r\n\x1a\n", 8);
    std::string header;
    put32(header, width);
    put32(header, height);
    header += std::string("\x08\x00\x00\x00\x00", 5);  // 8-bit grey, no interlace
    chunk(png, "IHDR", header);
    chunk(png, "IDAT", packed);
    chunk(png, "IEND", "");
    return png;
}

std::string jpegOf(int width, int height) {
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormat(0, width, height, 24, SDL_PIXELFORMAT_RGB24);
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 200, 40, 40));
    const auto file = std::filesystem::temp_directory_path() /
                      ("tavlon-decode-" + std::to_string(::getpid()) + ".jpg");
    IMG_SaveJPG(surface, file.c_str(), 90);
    SDL_FreeSurface(surface);
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    std::filesystem::remove(file);
    return bytes.str();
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
    const std::string jpeg = jpegOf(40, 30);
    const struct {
        const char* what;
        std::string bytes;
        int maxSide;
        int width;  // 0: no picture
        int height;
    } cases[] = {
        {"a PNG", greyPng(132, 100), 2048, 132, 100},
        {"a JPEG", jpeg, 2048, 40, 30},
        {"a PNG of exactly the limit", greyPng(256, 8), 256, 256, 8},
        {"a PNG one pixel over the limit", greyPng(257, 8), 256, 0, 0},
        {"a PNG thousands of pixels high, a few kilobytes long", greyPng(8, 30000), 2048, 0, 0},
        {"the same under a limit it fits", greyPng(8, 3000), 4096, 8, 3000},
        {"a JPEG claiming 60000 pixels a side", withJpegSize(jpeg, 60000, 60000), 2048, 0, 0},
        {"a PNG cut short", greyPng(132, 100).substr(0, 60), 2048, 0, 0},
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

}  // namespace
