/*
 * Computes the demo's three pictures pixel by pixel and registers them under the names the scene
 * asks for. Each shape is a function from a pixel to a colour, and paint runs it over a new
 * surface.
 */
#include "DemoPictures.h"

#include <SDL.h>

#include <cmath>
#include <functional>

namespace demo {

namespace {

using Paint = std::function<SDL_Color(int x, int y)>;

// Returns the null pointer if SDL cannot create the surface. Rows are found through pitch, which
// may be larger than 4 * w, and RGBA32 puts the bytes in r, g, b, a order on any machine, so they
// can be written by index.
platform::SurfacePtr paint(int w, int h, const Paint& fn) {
    platform::SurfacePtr s(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32));
    if (!s) return s;
    for (int y = 0; y < h; ++y) {
        auto* row = static_cast<Uint8*>(s->pixels) + y * s->pitch;
        for (int x = 0; x < w; ++x) {
            const SDL_Color c = fn(x, y);
            row[4 * x] = c.r, row[4 * x + 1] = c.g, row[4 * x + 2] = c.b, row[4 * x + 3] = c.a;
        }
    }
    return s;
}

SDL_Color disc(int x, int y, int size) {
    // The centre lies between pixels for an even size: 36 gives 17.5 with a radius of 18. The rim
    // then starts beyond 16.56 and the pale ring beyond 14.76.
    const float c = (size - 1) / 2.0f;
    const float d = std::hypot(x - c, y - c);
    const float r = size / 2.0f;
    if (d > r) return {0, 0, 0, 0};
    if (d > r * 0.92f) return {120, 40, 20, 255};
    if (d > r * 0.82f) return {250, 220, 170, 255};
    return {200, 30, 30, 255};
}

SDL_Color roundedBox(int x, int y, int size, int kRadius) {
    // The nearest point of the inner rectangle is the corner centre for corner pixels. With size
    // 32 and radius 10, pixel (0, 0) clamps to (10, 10), is 14.1 away and stays clear, while (0,
    // 16) is exactly 10 away and belongs to the border.
    const int cx = std::clamp(x, kRadius, size - 1 - kRadius);
    const int cy = std::clamp(y, kRadius, size - 1 - kRadius);
    const float d = std::hypot(static_cast<float>(x - cx), static_cast<float>(y - cy));
    if (d > kRadius) return {0, 0, 0, 0};
    if (d > kRadius * 0.8f) return {20, 90, 40, 255};
    return {40, 170, 80, 230};
}

SDL_Color board(int x, int y, int kCell) {
    const int kMargin = kCell / 2;
    // With a cell of 20 the upright lines cover x = 10 and 11, 30 and 31, up to 170 and 171. The
    // lower bounds are needed because a negative remainder left of or above the margin would also
    // pass the < 2 test.
    const bool onLine =
        ((x - kMargin) % kCell < 2 && x >= kMargin && x <= kMargin + 8 * kCell + 1 &&
         y >= kMargin && y <= kMargin + 9 * kCell) ||
        ((y - kMargin) % kCell < 2 && y >= kMargin && y <= kMargin + 9 * kCell && x >= kMargin &&
         x <= kMargin + 8 * kCell);
    return onLine ? SDL_Color{90, 50, 20, 255} : SDL_Color{235, 200, 140, 255};
}

}  // namespace

void addDemoPictures(platform::Resources& res) {
    // Drawn at the content scale, as the asset generator draws the pictures for each size class.
    const float k = res.contentScaleFactor();
    const int piece = static_cast<int>(36 * k);
    res.addTexture("demo/piece.png",
                   paint(piece, piece, [piece](int x, int y) { return disc(x, y, piece); }));
    const int box = static_cast<int>(32 * k);
    const int radius = static_cast<int>(10 * k);
    res.addTexture("demo/box.png", paint(box, box, [box, radius](int x, int y) {
                       return roundedBox(x, y, box, radius);
                   }));
    const int cell = static_cast<int>(20 * k);
    // Eight cells by nine, with half a cell of margin on each side and one extra pixel: 181 by 201
    // for a cell of 20.
    res.addTexture("demo/board.png", paint(8 * cell + cell + 1, 9 * cell + cell + 1,
                                           [cell](int x, int y) { return board(x, y, cell); }));
}

}  // namespace demo
