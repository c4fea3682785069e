#pragma once

#include <memory>

struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;

namespace platform {

struct SurfaceDeleter {
    void operator()(SDL_Surface* s) const;
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

// Pixels loaded on the CPU and uploaded to the renderer the first time they are drawn, so
// sizes are known (and scenes can lay out) before anything is on screen.
class Texture {
  public:
    explicit Texture(SurfacePtr surface);
    ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    int pixelWidth() const { return width_; }
    int pixelHeight() const { return height_; }
    // The uploaded texture, or null when the upload failed. `owner` tells the texture whether
    // its renderer is still alive when it is destroyed.
    SDL_Texture* upload(SDL_Renderer* renderer, const std::shared_ptr<void>& owner);

  private:
    SurfacePtr surface_;
    int width_ = 0;
    int height_ = 0;
    SDL_Texture* texture_ = nullptr;
    std::weak_ptr<void> owner_;
};

}  // namespace platform
