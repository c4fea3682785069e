#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/core/Node.h"
#include "platform/core/SpriteFrame.h"

namespace platform {

class Resources;

// A picture: a whole image file, a rectangle of one, or a frame of a loaded sheet. Its content
// size is the picture's untrimmed size in points. Anchored at its middle.
class Sprite : public Node {
  public:
    Sprite();

    // Each returns null (and logs why) when the file or frame is missing.
    static std::unique_ptr<Sprite> create(Resources& res, std::string_view file);
    // `rect` is in image pixels, y from the top.
    static std::unique_ptr<Sprite> createWithRect(Resources& res, std::string_view file, Rect rect);
    static std::unique_ptr<Sprite> createWithSpriteFrameName(Resources& res, std::string_view name);
    static std::unique_ptr<Sprite> createWithSpriteFrame(const SpriteFrame& frame,
                                                         float contentScale = 1);

    // Shows another picture; the content size follows it.
    void setSpriteFrame(const SpriteFrame& frame);
    // False (and the picture unchanged) when the frame is not loaded.
    bool setSpriteFrame(Resources& res, std::string_view name);
    const SpriteFrame& spriteFrame() const { return frame_; }
    // Shows a whole image file instead; false (and the picture unchanged) when it cannot load.
    bool setTexture(Resources& res, std::string_view file);
    // The file or sheet frame the picture on show came from ("endDlgItemNo.png"); empty for
    // a frame handed over as it is. Tests and the scripted driver read it.
    const std::string& pictureName() const { return picture_; }

    void setFlippedX(bool f) { flipX_ = f; }
    void setFlippedY(bool f) { flipY_ = f; }
    bool isFlippedX() const { return flipX_; }
    bool isFlippedY() const { return flipY_; }

  protected:
    // Shows `frame` at `contentScale` pixels per point: how subclasses are made from a frame.
    void initWithSpriteFrame(const SpriteFrame& frame, float contentScale);
    void draw(Renderer& renderer, const Affine& world, Color4B tint) override;

  private:
    SpriteFrame frame_;
    std::string picture_;
    float contentScale_ = 1;
    bool flipX_ = false;
    bool flipY_ = false;
};

}  // namespace platform
