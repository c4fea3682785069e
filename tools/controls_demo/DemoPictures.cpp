/*
 * Draws rounded boxes, circles and labels at run time. A white texture is made once for each
 * corner radius, then nine-sliced to the wanted size and tinted, so boxes of different sizes and
 * colours share it. The cache is a plain static map without a lock, so calls must come from one
 * thread.
 */
#include "DemoPictures.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <map>

#include "platform/core/Sprite.h"
#include "platform/core/Texture.h"

namespace demo {

using namespace platform;

namespace {

// A white disc-cornered square of `pixels`, anti-aliased, to be tinted and nine-sliced.
std::shared_ptr<Texture> roundedTexture(int radius) {
    static std::map<int, std::shared_ptr<Texture>> cache;
    if (const auto it = cache.find(radius); it != cache.end()) return it->second;
    // The two extra pixels form the middle band that nine-slicing stretches: radius 20 gives a
    // 42-pixel square.
    const int size = radius * 2 + 2;
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormat(0, size, size, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!surface) return nullptr;
    auto* pixels = static_cast<Uint32*>(surface->pixels);
    const float r = static_cast<float>(radius);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            // Distance from the nearest corner centre, for pixels in the corner squares.
            const float cx =
                std::clamp(static_cast<float>(x) + 0.5f, r, static_cast<float>(size) - r);
            const float cy =
                std::clamp(static_cast<float>(y) + 0.5f, r, static_cast<float>(size) - r);
            const float dx = static_cast<float>(x) + 0.5f - cx;
            const float dy = static_cast<float>(y) + 0.5f - cy;
            // The edge fades over one pixel: a distance of r - 0.5 gives full coverage, r gives
            // half (alpha 128) and r + 0.5 gives none.
            const float coverage = std::clamp(r - std::sqrt(dx * dx + dy * dy) + 0.5f, 0.0f, 1.0f);
            const auto alpha = static_cast<Uint32>(std::lround(coverage * 255));
            // pitch counts bytes and may include padding, hence the division by 4. Clear pixels
            // stay white too, so filtering mixes no dark fringe into the edge.
            pixels[y * (surface->pitch / 4) + x] = (alpha << 24) | 0xFFFFFF;
        }
    }
    auto texture = std::make_shared<Texture>(SurfacePtr(surface));
    cache.emplace(radius, texture);
    return texture;
}

}  // namespace

std::unique_ptr<Scale9Sprite> roundedBox(Size size, Color3B colour, float radius,
                                         std::uint8_t opacity) {
    // Corners are drawn at two pixels a point, so a radius of 10 uses a 20-pixel corner.
    const int pixels = std::max(2, static_cast<int>(std::lround(radius * 2)));
    auto box = Scale9Sprite::createWithSpriteFrame(frameForTexture(roundedTexture(pixels)),
                                                   CapInsets{radius, radius, radius, radius}, 2);
    box->setContentSize(size);
    box->setColor(colour);
    box->setOpacity(opacity);
    return box;
}

std::unique_ptr<Node> circle(float diameter, Color3B colour) {
    // With half the diameter as radius the corners meet: for 44 the insets are 22 on each side and
    // leave no straight edge.
    auto disc = roundedBox({diameter, diameter}, colour, diameter / 2);
    return disc;
}

std::unique_ptr<Label> text(Resources& res, std::string_view value, float size, Color3B colour,
                            float wrapWidth) {
    auto label = Label::createWithSystemFont(res, value, "", size, wrapWidth);
    label->setColor(colour);
    return label;
}

}  // namespace demo
