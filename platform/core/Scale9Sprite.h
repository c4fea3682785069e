#pragma once

#include <memory>
#include <string_view>

#include "platform/core/Node.h"
#include "platform/core/SpriteFrame.h"

namespace platform {

class Resources;

// Margins of a nine-slice picture, in points: the corners keep their size, the edges stretch
// along one axis and the middle along both.
struct CapInsets {
    float left = 0;
    float top = 0;
    float right = 0;
    float bottom = 0;
};

// A picture cut into nine parts so that it can take any content size without stretching its
// corners. Anchored at its middle; the content size starts as the picture's size.
class Scale9Sprite : public Node {
  public:
    static std::unique_ptr<Scale9Sprite> create(Resources& res, std::string_view file,
                                                CapInsets insets);
    static std::unique_ptr<Scale9Sprite> createWithSpriteFrameName(Resources& res,
                                                                   std::string_view name,
                                                                   CapInsets insets);
    static std::unique_ptr<Scale9Sprite> createWithSpriteFrame(const SpriteFrame& frame,
                                                               CapInsets insets,
                                                               float contentScale = 1);

    void setCapInsets(CapInsets insets) { insets_ = insets; }
    CapInsets capInsets() const { return insets_; }
    // The picture's own size in points.
    Size originalSize() const;

  protected:
    void draw(Renderer& renderer, const Affine& world, Color4B tint) override;

  private:
    SpriteFrame frame_;
    CapInsets insets_;
    float contentScale_ = 1;
};

}  // namespace platform
