/*
 * Supplies the shared tools of the core tests: a temporary folder that cleans up after itself, a
 * ready Director, and helpers for pictures. What writePng() stores can be read back with
 * loadImage(), sampled with pixelAt() and judged with near(). The picture helpers all rely on four
 * bytes per pixel in the order red, green, blue, alpha.
 */
#pragma once

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "platform/core/Director.h"
#include "platform/core/Geometry.h"

namespace platform::testing {

// A fresh folder under the system temporary folder, removed with everything in it.
class TempDir {
  public:
    TempDir() {
        // The process id separates test programs running side by side; the atomic counter
        // separates folders within one process, even across threads.
        static std::atomic<int> counter{0};
        path_ = std::filesystem::temp_directory_path() /
                ("tavlon-core-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        // Process ids get reused, so a run that died before its destructor may have left a folder
        // of the same name.
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~TempDir() {
        // The overload with an error code does not throw on a failed removal; an exception leaving
        // a destructor would end the program.
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    const std::filesystem::path& path() const { return path_; }
    std::string file(const std::string& name) const { return (path_ / name).string(); }

  private:
    std::filesystem::path path_;
};

// A director on SDL's dummy video driver, window hidden, design size = frame size unless set.
inline std::unique_ptr<Director> makeDirector(int width = 320, int height = 480,
                                              std::vector<std::string> roots = {}) {
    DirectorOptions options;
    options.frameWidth = width;
    options.frameHeight = height;
    options.hiddenWindow = true;
    options.resizable = false;
    options.resourceRoots = std::move(roots);
    std::string error;
    auto director = Director::create(options, &error);
    // ASSERT_TRUE would not compile in a function that returns a value. On failure the caller
    // still receives the null pointer.
    EXPECT_TRUE(director) << error;
    return director;
}

struct SurfaceFree {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using Surface = std::unique_ptr<SDL_Surface, SurfaceFree>;

// Writes a PNG whose pixel (x, y) (y from the top) is paint(x, y).
inline void writePng(const std::string& path, int w, int h,
                     const std::function<Color4B(int, int)>& paint) {
    // RGBA32 fixes the order of the bytes in memory whatever the machine's endianness, so offsets
    // 0 to 3 are the four channels.
    Surface s(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32));
    ASSERT_TRUE(s);
    for (int y = 0; y < h; ++y) {
        // Rows are found through the pitch, which can be larger than w * 4 when SDL pads them.
        auto* row = static_cast<Uint8*>(s->pixels) + y * s->pitch;
        for (int x = 0; x < w; ++x) {
            const Color4B c = paint(x, y);
            row[x * 4 + 0] = c.r, row[x * 4 + 1] = c.g, row[x * 4 + 2] = c.b, row[x * 4 + 3] = c.a;
        }
    }
    ASSERT_EQ(IMG_SavePNG(s.get(), path.c_str()), 0) << IMG_GetError();
}

inline Surface loadImage(const std::string& path) {
    SDL_Surface* raw = IMG_Load(path.c_str());
    // Null means the file could not be loaded. A failed conversion below gives null too, and the
    // raw surface is freed either way.
    if (!raw) return nullptr;
    Surface converted(SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0));
    SDL_FreeSurface(raw);
    return converted;
}

inline Color4B pixelAt(const SDL_Surface* s, int x, int y) {
    // Expects an RGBA32 surface, as loadImage() returns, with x and y inside it.
    const auto* p = static_cast<const Uint8*>(s->pixels) + y * s->pitch + x * 4;
    return {p[0], p[1], p[2], p[3]};
}

// Whether two colours match within a tolerance per channel (blending rounds).
inline ::testing::AssertionResult near(Color4B actual, Color4B expected, int tolerance = 3) {
    auto close = [tolerance](int a, int b) { return std::abs(a - b) <= tolerance; };
    // Alpha takes no part in the comparison.
    if (close(actual.r, expected.r) && close(actual.g, expected.g) && close(actual.b, expected.b)) {
        return ::testing::AssertionSuccess();
    }
    // The casts make the channels print as numbers; a byte-sized value would be streamed as a
    // character.
    return ::testing::AssertionFailure() << "got (" << int(actual.r) << "," << int(actual.g) << ","
                                         << int(actual.b) << ") expected (" << int(expected.r)
                                         << "," << int(expected.g) << "," << int(expected.b) << ")";
}

}  // namespace platform::testing
