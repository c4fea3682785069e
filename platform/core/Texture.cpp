#include "platform/core/Texture.h"

#include <SDL.h>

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
    if (texture_ && !owner_.expired()) SDL_DestroyTexture(texture_);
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
    texture_ = SDL_CreateTextureFromSurface(renderer, surface_.get());
    if (!texture_) {
        logWarning("render", "texture upload failed: ", SDL_GetError());
        surface_.reset();
        return nullptr;
    }
    SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_BLEND);
    owner_ = owner;
    surface_.reset();  // the pixels live on the renderer side now
    return texture_;
}

}  // namespace platform
