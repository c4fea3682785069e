#pragma once

#include "platform/core/Geometry.h"

namespace platform {

enum class ResolutionPolicy {
    // Scale uniformly until the design area covers the frame; crop what overflows.
    NoBorder,
    // Scale uniformly until the design area fits inside the frame; bars fill the rest.
    ShowAll,
    // Stretch each axis on its own.
    ExactFit,
};

// Maps the design space (points, y up) onto the frame (pixels, y down).
class View {
  public:
    void setFrameSize(Size frame);
    void setDesignResolution(Size design, ResolutionPolicy policy);

    Size frameSize() const { return frame_; }
    Size designSize() const { return design_; }
    float scaleX() const { return scaleX_; }
    float scaleY() const { return scaleY_; }
    // The part of the design space that is on screen.
    Size visibleSize() const;
    Vec2 visibleOrigin() const;

    Vec2 designToFrame(Vec2 p) const;
    Vec2 frameToDesign(Vec2 pixel) const;

  private:
    void update();

    Size frame_{320, 480};
    Size design_{320, 480};
    ResolutionPolicy policy_ = ResolutionPolicy::NoBorder;
    float scaleX_ = 1, scaleY_ = 1;
    Vec2 viewportOrigin_;  // frame pixels, from the bottom-left
};

// The content scale rule for a 320 x 480 design: pick the resource size class by frame height
// (at most 480, up to 1024, above) and take the smaller of its height and width ratios.
float contentScaleForFrameHeight(float frameHeight);

}  // namespace platform
