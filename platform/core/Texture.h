#pragma once

#include <cstdint>
#include <memory>
#include <vector>

struct SDL_Rect;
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
    // The region `src` pre-scaled to w x h, for renderers whose scaled, blended copies are slow
    // (the software one). Made on the second request of the same size, so an animated scale
    // does not fill the cache, and kept for the texture's life (up to 24 regions and sizes per
    // texture, the least used going first). Null when there is none yet; the caller then
    // draws the slow way.
    SDL_Texture* scaledCopy(SDL_Renderer* renderer, const std::shared_ptr<void>& owner,
                            const SDL_Rect& src, int w, int h);

    // Whether every pixel of region `src` is opaque, so drawing it whole at full opacity may
    // replace what is below instead of blending. Known from the pixels once they are uploaded;
    // false before that and for pictures that could not be read.
    bool opaque(const SDL_Rect& src);
    // An opaque rectangle of region `src`, from its top-left: the widest opaque run of its
    // middle row, as many rows up and down as are opaque over that run. For a frame with a
    // soft edge or rounded corners, all of it but the edge. Known from the upload on, like
    // opaque(); empty when there is none.
    struct Core {
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        bool empty() const { return x1 <= x0 || y1 <= y0; }
    };
    Core opaqueCore(const SDL_Rect& src);

  private:
    struct Run {
        int x0, x1;  // opaque pixels [x0, x1) of one pixel row
    };
    struct Region {
        int x, y, w, h;
        Core core;
    };
    void findOpaqueRuns();
    // The widest opaque run of pixel row `y` within [x0, x1), clipped to it; empty if none.
    Run widestRun(int y, int x0, int x1) const;

    struct Scaled {
        int x, y, srcW, srcH, w, h;
        SDL_Texture* texture;  // null: asked for once only
        std::uint64_t lastUse;
    };

    SurfacePtr surface_;
    std::vector<Scaled> scaled_;
    // Opaque runs of each pixel row, row y's in runs_[rowRuns_[y], rowRuns_[y + 1]); a few
    // per row for a sheet, far smaller than the pixels, which do not stay on the CPU.
    std::vector<Run> runs_;
    std::vector<std::uint32_t> rowRuns_;
    std::vector<Region> regions_;  // answers so far: a picture draws the same few regions
    std::uint64_t uses_ = 0;
    int width_ = 0;
    int height_ = 0;
    SDL_Texture* texture_ = nullptr;
    std::weak_ptr<void> owner_;
};

}  // namespace platform
