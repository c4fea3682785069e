#include "platform/core/Renderer.h"

#include <SDL.h>

#include <cmath>
#include <utility>

#include "platform/core/Texture.h"
#include "platform/core/View.h"

namespace platform {
namespace {

// A smaller opaque core is not worth the extra blits.
constexpr int kLeastCorePixels = 64 * 64;

// Copies `from` of `texture` to `at` (the same size) in pieces: the opaque `core` replaces
// what is below it (the software blitter then copies rows instead of blending pixel by
// pixel); the edges around it blend.
void copyAroundCore(SDL_Renderer* renderer, SDL_Texture* texture, const SDL_Rect& from,
                    const SDL_Rect& at, Texture::Core core) {
    const auto piece = [&](int x0, int y0, int x1, int y1, SDL_BlendMode mode) {
        if (x1 <= x0 || y1 <= y0) return;
        SDL_SetTextureBlendMode(texture, mode);
        const SDL_Rect s{from.x + x0, from.y + y0, x1 - x0, y1 - y0};
        const SDL_Rect d{at.x + x0, at.y + y0, x1 - x0, y1 - y0};
        SDL_RenderCopy(renderer, texture, &s, &d);
    };
    piece(0, 0, from.w, core.y0, SDL_BLENDMODE_BLEND);
    piece(0, core.y0, core.x0, core.y1, SDL_BLENDMODE_BLEND);
    piece(core.x0, core.y0, core.x1, core.y1, SDL_BLENDMODE_NONE);
    piece(core.x1, core.y0, from.w, core.y1, SDL_BLENDMODE_BLEND);
    piece(0, core.y1, from.w, from.h, SDL_BLENDMODE_BLEND);
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
}

// [first, last) of `size` pixels scaled to `scaled`, keeping only pixels sampled from inside:
// a scaled pixel mixes two neighbours, so the span loses one at each end before it is scaled.
std::pair<int, int> scaledSpan(int first, int last, int size, int scaled) {
    if (last - first < 3 || size <= 0) return {0, 0};
    return {((first + 1) * scaled + size - 1) / size, (last - 1) * scaled / size};
}

Texture::Core scaledCore(Texture::Core core, const SDL_Rect& src, int w, int h) {
    const auto [x0, x1] = scaledSpan(core.x0, core.x1, src.w, w);
    const auto [y0, y1] = scaledSpan(core.y0, core.y1, src.h, h);
    return {x0, y0, x1, y1};
}

bool worthSplitting(Texture::Core core) {
    return !core.empty() && (core.x1 - core.x0) * (core.y1 - core.y0) >= kLeastCorePixels;
}

}  // namespace

Renderer::Renderer(SDL_Renderer* renderer, const View& view)
    : renderer_(renderer), view_(view), token_(std::make_shared<char>()) {
    SDL_RendererInfo info{};
    software_ = SDL_GetRendererInfo(renderer_, &info) == 0 &&
                (info.flags & SDL_RENDERER_SOFTWARE) != 0 &&
                (info.flags & SDL_RENDERER_TARGETTEXTURE) != 0;
}

Affine Renderer::toFrame(const Affine& world) const {
    // Design points (y up) to frame pixels (y down).
    const Vec2 o = view_.designToFrame({0, 0});
    const Affine frame{view_.scaleX(), 0, 0, -view_.scaleY(), o.x, o.y};
    return frame * world;
}

void Renderer::drawTexture(Texture& texture, const Affine& world, Rect local, Rect source,
                           bool rotated, Color4B tint) {
    if (tint.a == 0 || local.size.width == 0 || local.size.height == 0) return;
    SDL_Texture* tex = texture.upload(renderer_, token_);
    if (!tex) return;
    SDL_SetTextureColorMod(tex, tint.r, tint.g, tint.b);
    SDL_SetTextureAlphaMod(tex, tint.a);
    const Affine m = toFrame(world);
    ++drawCalls_;
    if (m.axisAligned() && !rotated) {
        // The blitter is much faster than triangles on the software path.
        const Vec2 p0 = m.apply(local.origin);
        const Vec2 p1 = m.apply({local.maxX(), local.maxY()});
        const SDL_Rect src{static_cast<int>(source.origin.x), static_cast<int>(source.origin.y),
                           static_cast<int>(source.size.width),
                           static_cast<int>(source.size.height)};
        const SDL_FRect dst{std::min(p0.x, p1.x), std::min(p0.y, p1.y), std::fabs(p1.x - p0.x),
                            std::fabs(p1.y - p0.y)};
        int flip = SDL_FLIP_NONE;
        if (p1.x < p0.x) flip |= SDL_FLIP_HORIZONTAL;
        if (p1.y > p0.y) flip |= SDL_FLIP_VERTICAL;  // y-up content drawn upside down
        // An opaque picture drawn whole replaces what is below it: the software blitter then
        // copies rows instead of blending pixel by pixel. Only there: it samples inside the
        // region even when it scales, where a GPU's filter may reach the sheet's transparent
        // neighbours and needs the blend to soften the edge.
        const SDL_BlendMode blend = software_ && tint.a == 255 && texture.opaque(src)
                                        ? SDL_BLENDMODE_NONE
                                        : SDL_BLENDMODE_BLEND;
        SDL_SetTextureBlendMode(tex, blend);
        // A picture opaque but for its edges (a soft border, rounded corners) still replaces
        // what is below it over its opaque core.
        const Texture::Core core =
            software_ && tint.a == 255 && blend == SDL_BLENDMODE_BLEND && flip == SDL_FLIP_NONE
                ? texture.opaqueCore(src)
                : Texture::Core{};
        if (software_) {
            // Scaled blended blits go pixel by pixel in software; blit a pre-scaled copy, which
            // a flip (a half turn is both) then mirrors pixel for pixel.
            const int w = static_cast<int>(std::lround(dst.w));
            const int h = static_cast<int>(std::lround(dst.h));
            if (w != src.w || h != src.h) {
                if (SDL_Texture* scaled = texture.scaledCopy(renderer_, token_, src, w, h)) {
                    SDL_SetTextureColorMod(scaled, tint.r, tint.g, tint.b);
                    SDL_SetTextureAlphaMod(scaled, tint.a);
                    SDL_SetTextureBlendMode(scaled, blend);
                    const SDL_Rect at{static_cast<int>(std::lround(dst.x)),
                                      static_cast<int>(std::lround(dst.y)), w, h};
                    if (const Texture::Core inner = scaledCore(core, src, w, h);
                        worthSplitting(inner)) {
                        copyAroundCore(renderer_, scaled, {0, 0, w, h}, at, inner);
                    } else if (flip == SDL_FLIP_NONE) {
                        SDL_RenderCopy(renderer_, scaled, nullptr, &at);
                    } else {
                        SDL_RenderCopyEx(renderer_, scaled, nullptr, &at, 0, nullptr,
                                         static_cast<SDL_RendererFlip>(flip));
                    }
                    return;
                }
                // scaledCopy changed the modulation and blending of the base texture; set
                // them again.
                SDL_SetTextureColorMod(tex, tint.r, tint.g, tint.b);
                SDL_SetTextureAlphaMod(tex, tint.a);
                SDL_SetTextureBlendMode(tex, blend);
            }
        }
        SDL_FRect at = dst;
        if (software_) {
            // The software blitter truncates a fractional destination; round it, so a sprite
            // is drawn on the pixels nearest its true place, as the pre-scaled copy is.
            const float x1 = std::round(dst.x + dst.w), y1 = std::round(dst.y + dst.h);
            at.x = std::round(dst.x), at.y = std::round(dst.y);
            at.w = x1 - at.x, at.h = y1 - at.y;
        }
        const bool unscaled = std::lround(at.w) == src.w && std::lround(at.h) == src.h;
        if (unscaled && worthSplitting(core)) {
            const SDL_Rect to{static_cast<int>(std::lround(at.x)),
                              static_cast<int>(std::lround(at.y)), src.w, src.h};
            copyAroundCore(renderer_, tex, src, to, core);
        } else if (flip == SDL_FLIP_NONE) {
            SDL_RenderCopyF(renderer_, tex, &src, &at);
        } else {
            SDL_RenderCopyExF(renderer_, tex, &src, &at, 0, nullptr,
                              static_cast<SDL_RendererFlip>(flip));
        }
        return;
    }
    const float tw = static_cast<float>(texture.pixelWidth());
    const float th = static_cast<float>(texture.pixelHeight());
    // Texture corners of the picture's bottom-left, bottom-right, top-left, top-right.
    const float x0 = source.minX() / tw, x1 = source.maxX() / tw;
    const float y0 = source.minY() / th, y1 = source.maxY() / th;
    SDL_FPoint uv[4] = {{x0, y1}, {x1, y1}, {x0, y0}, {x1, y0}};
    if (rotated) {
        uv[0] = {x0, y0};
        uv[1] = {x0, y1};
        uv[2] = {x1, y0};
        uv[3] = {x1, y1};
    }
    const Vec2 corners[4] = {local.origin,
                             {local.maxX(), local.minY()},
                             {local.minX(), local.maxY()},
                             {local.maxX(), local.maxY()}};
    SDL_Vertex v[4];
    for (int i = 0; i < 4; ++i) {
        const Vec2 p = m.apply(corners[i]);
        v[i] = {{p.x, p.y}, {tint.r, tint.g, tint.b, tint.a}, uv[i]};
    }
    static constexpr int kIndices[6] = {0, 1, 2, 1, 3, 2};
    SDL_SetTextureColorMod(tex, 255, 255, 255);
    SDL_SetTextureAlphaMod(tex, 255);
    SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
    if (rotated) {
        // The software renderer turns a rectangle of two triangles back into a blit and loses
        // the quarter turn on the way; one triangle at a time keeps the texture coordinates.
        SDL_RenderGeometry(renderer_, tex, v, 4, kIndices, 3);
        SDL_RenderGeometry(renderer_, tex, v, 4, kIndices + 3, 3);
        return;
    }
    SDL_RenderGeometry(renderer_, tex, v, 4, kIndices, 6);
}

void Renderer::fillRect(const Affine& world, Rect local, Color4B color) {
    if (color.a == 0) return;
    const Affine m = toFrame(world);
    ++drawCalls_;
    // An opaque colour replaces what is below it, so it needs no blending, which the software
    // path would do pixel by pixel over the whole rectangle.
    SDL_SetRenderDrawBlendMode(renderer_,
                               color.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    if (m.axisAligned()) {
        const Vec2 p0 = m.apply(local.origin);
        const Vec2 p1 = m.apply({local.maxX(), local.maxY()});
        const SDL_FRect r{std::min(p0.x, p1.x), std::min(p0.y, p1.y), std::fabs(p1.x - p0.x),
                          std::fabs(p1.y - p0.y)};
        SDL_SetRenderDrawColor(renderer_, color.r, color.g, color.b, color.a);
        SDL_RenderFillRectF(renderer_, &r);
        return;
    }
    const Vec2 corners[4] = {local.origin,
                             {local.maxX(), local.minY()},
                             {local.minX(), local.maxY()},
                             {local.maxX(), local.maxY()}};
    SDL_Vertex v[4];
    for (int i = 0; i < 4; ++i) {
        const Vec2 p = m.apply(corners[i]);
        v[i] = {{p.x, p.y}, {color.r, color.g, color.b, color.a}, {0, 0}};
    }
    static constexpr int kIndices[6] = {0, 1, 2, 1, 3, 2};
    SDL_RenderGeometry(renderer_, nullptr, v, 4, kIndices, 6);
}

}  // namespace platform
