#include "platform/core/Texture.h"

#include <SDL.h>

#include <algorithm>

#include "platform/core/Log.h"

namespace platform {

void SurfaceDeleter::operator()(SDL_Surface* s) const {
    SDL_FreeSurface(s);
}

Texture::Texture(SurfacePtr surface) : surface_(std::move(surface)) {
    if (surface_) {
        width_ = surface_->w;
        height_ = surface_->h;
    }
}

Texture::~Texture() {
    // A renderer destroys its textures itself; destroying one again would free it twice.
    if (owner_.expired()) return;
    for (const Scaled& s : scaled_) {
        if (s.texture) SDL_DestroyTexture(s.texture);
    }
    if (texture_) SDL_DestroyTexture(texture_);
}

SDL_Texture* Texture::scaledCopy(SDL_Renderer* renderer, const std::shared_ptr<void>& owner,
                                 const SDL_Rect& src, int w, int h) {
    // Enough for every cell of a piece sheet (21) at the board's scale, so a board redrawn
    // each frame keeps its copies instead of evicting them before they are made.
    constexpr std::size_t kMaxSizes = 24;
    SDL_Texture* base = upload(renderer, owner);
    if (!base || w <= 0 || h <= 0 || w > 4096 || h > 4096) return nullptr;
    ++uses_;
    for (Scaled& s : scaled_) {
        if (s.x != src.x || s.y != src.y || s.srcW != src.w || s.srcH != src.h || s.w != w ||
            s.h != h) {
            continue;
        }
        s.lastUse = uses_;
        if (s.texture) return s.texture;
        // Second request: worth making. Scale once without blending, then blend unscaled.
        SDL_Texture* made =
            SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
        if (!made) return nullptr;
        SDL_Texture* previous = SDL_GetRenderTarget(renderer);
        if (SDL_SetRenderTarget(renderer, made) != 0) {
            SDL_DestroyTexture(made);
            return nullptr;
        }
        SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 0);
        SDL_RenderClear(renderer);
        SDL_SetTextureBlendMode(base, SDL_BLENDMODE_NONE);
        SDL_SetTextureColorMod(base, 255, 255, 255);
        SDL_SetTextureAlphaMod(base, 255);
        SDL_RenderCopy(renderer, base, &src, nullptr);
        SDL_SetTextureBlendMode(base, SDL_BLENDMODE_BLEND);
        SDL_SetRenderTarget(renderer, previous);
        SDL_SetTextureBlendMode(made, SDL_BLENDMODE_BLEND);
        s.texture = made;
        return made;
    }
    if (scaled_.size() >= kMaxSizes) {
        auto oldest = std::min_element(
            scaled_.begin(), scaled_.end(),
            [](const Scaled& a, const Scaled& b) { return a.lastUse < b.lastUse; });
        if (oldest->texture) SDL_DestroyTexture(oldest->texture);
        scaled_.erase(oldest);
    }
    scaled_.push_back({src.x, src.y, src.w, src.h, w, h, nullptr, uses_});
    return nullptr;
}

void Texture::findOpaqueRuns() {
    runs_.clear();
    rowRuns_.clear();
    if (surface_->format->format != SDL_PIXELFORMAT_ARGB8888) return;
    if (SDL_MUSTLOCK(surface_.get()) && SDL_LockSurface(surface_.get()) != 0) return;
    rowRuns_.reserve(static_cast<std::size_t>(height_) + 1);
    for (int y = 0; y < height_; ++y) {
        rowRuns_.push_back(static_cast<std::uint32_t>(runs_.size()));
        const auto* row = reinterpret_cast<const std::uint32_t*>(
            static_cast<const std::uint8_t*>(surface_->pixels) +
            static_cast<std::ptrdiff_t>(y) * surface_->pitch);
        int x = 0;
        while (x < width_) {
            while (x < width_ && (row[x] >> 24) != 0xff) ++x;
            const int start = x;
            while (x < width_ && (row[x] >> 24) == 0xff) ++x;
            if (x > start) runs_.push_back({start, x});
        }
    }
    rowRuns_.push_back(static_cast<std::uint32_t>(runs_.size()));
    if (SDL_MUSTLOCK(surface_.get())) SDL_UnlockSurface(surface_.get());
}

bool Texture::opaque(const SDL_Rect& src) {
    const Core core = opaqueCore(src);
    return core.x0 == 0 && core.y0 == 0 && core.x1 == src.w && core.y1 == src.h && !core.empty();
}

Texture::Run Texture::widestRun(int y, int x0, int x1) const {
    const auto row = static_cast<std::size_t>(y);
    Run widest{0, 0};
    for (auto run = runs_.begin() + rowRuns_[row]; run != runs_.begin() + rowRuns_[row + 1];
         ++run) {
        const Run clipped{std::max(run->x0, x0), std::min(run->x1, x1)};
        if (clipped.x1 - clipped.x0 > widest.x1 - widest.x0) widest = clipped;
    }
    return widest;
}

Texture::Core Texture::opaqueCore(const SDL_Rect& src) {
    for (const Region& r : regions_) {
        if (r.x == src.x && r.y == src.y && r.w == src.w && r.h == src.h) return r.core;
    }
    if (rowRuns_.empty()) return {};  // not uploaded yet: ask again later
    Core core;
    const bool inside = src.w > 0 && src.h > 0 && src.x >= 0 && src.y >= 0 &&
                        src.x + src.w <= width_ && src.y + src.h <= height_;
    if (inside) {
        const int middle = src.y + src.h / 2;
        const Run run = widestRun(middle, src.x, src.x + src.w);
        const auto covers = [&](int y) {
            const Run r = widestRun(y, run.x0, run.x1);
            return r.x0 == run.x0 && r.x1 == run.x1;
        };
        if (run.x1 > run.x0) {
            int top = middle, bottom = middle + 1;
            while (top > src.y && covers(top - 1)) --top;
            while (bottom < src.y + src.h && covers(bottom)) ++bottom;
            core = {run.x0 - src.x, top - src.y, run.x1 - src.x, bottom - src.y};
        }
    }
    // Sprites draw a handful of regions each; a picture cut in many is answered afresh.
    if (regions_.size() < 64) regions_.push_back({src.x, src.y, src.w, src.h, core});
    return core;
}

SDL_Texture* Texture::upload(SDL_Renderer* renderer, const std::shared_ptr<void>& owner) {
    if (texture_ && !owner_.expired()) return texture_;
    if (!surface_) return nullptr;
    // ARGB8888 is what the software blitter's fast alpha paths read; others go pixel by pixel.
    if (surface_->format->format != SDL_PIXELFORMAT_ARGB8888) {
        if (SDL_Surface* converted =
                SDL_ConvertSurfaceFormat(surface_.get(), SDL_PIXELFORMAT_ARGB8888, 0)) {
            surface_.reset(converted);
        }
    }
    findOpaqueRuns();
    texture_ = SDL_CreateTextureFromSurface(renderer, surface_.get());
    if (!texture_) {
        logWarning("render", "texture upload failed: ", SDL_GetError());
        surface_.reset();
        return nullptr;
    }
    SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_BLEND);
    // Pictures are drawn at the scene scale, mostly a little smaller than their pixels:
    // sampling between pixels keeps thin strokes (text above all) whole instead of dropping
    // every third column.
    SDL_SetTextureScaleMode(texture_, SDL_ScaleModeLinear);
    owner_ = owner;
    surface_.reset();  // the pixels live on the renderer side now
    return texture_;
}

}  // namespace platform
