#pragma once

#include <memory>

#include "platform/core/Geometry.h"

struct SDL_Renderer;

namespace platform {

class Texture;
class View;

// Draws quads of the design space onto the frame. Nodes call it from their draw().
class Renderer {
  public:
    Renderer(SDL_Renderer* renderer, const View& view);

    // Draws texture region `source` (texture pixels, as stored) onto `local`, a rectangle in
    // node space mapped by `world`. A rotated region holds its picture turned a quarter
    // clockwise.
    void drawTexture(Texture& texture, const Affine& world, Rect local, Rect source, bool rotated,
                     Color4B tint);
    void fillRect(const Affine& world, Rect local, Color4B color);

    const View& view() const { return view_; }
    SDL_Renderer* sdl() const { return renderer_; }
    // Proof of life for the renderer; textures hold it weakly.
    const std::shared_ptr<void>& token() const { return token_; }
    int drawCalls() const { return drawCalls_; }
    void resetStats() { drawCalls_ = 0; }

  private:
    Affine toFrame(const Affine& world) const;

    SDL_Renderer* renderer_;
    const View& view_;
    std::shared_ptr<void> token_;
    bool software_ = false;
    int drawCalls_ = 0;
};

}  // namespace platform
