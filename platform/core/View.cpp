/*
 * Fits a design area onto a frame by deriving a scale and a centring offset, which the point
 * conversions then share. Both setters end in update(), so the conversions read values already
 * worked out for the latest sizes and policy.
 */
#include "platform/core/View.h"

#include <algorithm>

namespace platform {

void View::setFrameSize(Size frame) {
    frame_ = frame;
    update();
}

void View::setDesignResolution(Size design, ResolutionPolicy policy) {
    // update() divides by the design size, so one that is not positive is ignored while the policy
    // still changes.
    if (design.width > 0 && design.height > 0) design_ = design;
    policy_ = policy;
    update();
}

void View::update() {
    // An empty frame keeps the last scale; a zero scale would make frameToDesign() divide by zero.
    if (frame_.width <= 0 || frame_.height <= 0) return;
    const float sx = frame_.width / design_.width;
    const float sy = frame_.height / design_.height;
    switch (policy_) {
        case ResolutionPolicy::NoBorder:
            scaleX_ = scaleY_ = std::max(sx, sy);
            break;
        case ResolutionPolicy::ShowAll:
            scaleX_ = scaleY_ = std::min(sx, sy);
            break;
        case ResolutionPolicy::ExactFit:
            scaleX_ = sx, scaleY_ = sy;
            break;
    }
    // Negative when the design overflows: 320 x 480 on a 768 x 1024 frame under NoBorder scales by
    // 2.4, giving y = (1024 - 1152) / 2 = -64.
    viewportOrigin_ = {(frame_.width - design_.width * scaleX_) / 2,
                       (frame_.height - design_.height * scaleY_) / 2};
}

Size View::visibleSize() const {
    if (policy_ != ResolutionPolicy::NoBorder) return design_;
    return {frame_.width / scaleX_, frame_.height / scaleY_};
}

Vec2 View::visibleOrigin() const {
    if (policy_ != ResolutionPolicy::NoBorder) return {0, 0};
    const Size visible = visibleSize();
    return {(design_.width - visible.width) / 2, (design_.height - visible.height) / 2};
}

Vec2 View::designToFrame(Vec2 p) const {
    return {p.x * scaleX_ + viewportOrigin_.x, frame_.height - (p.y * scaleY_ + viewportOrigin_.y)};
}

Vec2 View::frameToDesign(Vec2 pixel) const {
    return {(pixel.x - viewportOrigin_.x) / scaleX_,
            (frame_.height - pixel.y - viewportOrigin_.y) / scaleY_};
}

float contentScaleForFrameHeight(float frameHeight) {
    constexpr Size kDesign{320, 480};
    constexpr Size kSmall{320, 480}, kMedium{768, 1024}, kLarge{1536, 2048};
    const Size resource = frameHeight > kMedium.height  ? kLarge
                          : frameHeight > kSmall.height ? kMedium
                                                        : kSmall;
    // A height of 1024 is still medium, min(2.13, 2.4) = 2.13; 1025 picks large and gives 4.27.
    return std::min(resource.height / kDesign.height, resource.width / kDesign.width);
}

}  // namespace platform
