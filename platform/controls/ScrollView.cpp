/*
 * Scrolls an inner node behind a clipped window, using its position as the scroll offset: with y
 * pointing up, the lowest y shows the content's top and 0 its bottom. Touches run through track,
 * which turns a press into a drag past a small threshold, moves the content with dragBy and lets
 * release choose a glide, a bounce or a stop. tick then carries that motion on. Drags and motions
 * go through moveTo, which reports events; setInnerContainerPosition moves silently. draw sets the
 * clip for the children, and ClipEnd, drawn last, restores the former one.
 */
#include "platform/controls/ScrollView.h"

#include <SDL.h>

#include <algorithm>
#include <climits>
#include <cmath>

#include "platform/core/Renderer.h"
#include "platform/core/View.h"

namespace platform {

namespace {

constexpr float kDragThreshold = 8.0f;     // design points before a press becomes a drag
constexpr double kVelocityWindow = 0.1;    // seconds of finger movement a flick is read from
// A flick of 700 points per second travels about 200 points.
constexpr float kGlideDecay = 3.5f;        // per second; a flick travels speed / decay
constexpr float kOverscrollDecay = 28.0f;  // a glide past the edge stops quickly
constexpr float kMinFlickSpeed = 60.0f;    // points per second
constexpr float kMaxFlickSpeed = 5000.0f;
constexpr float kStopSpeed = 12.0f;
constexpr float kBounceSeconds = 0.3f;
constexpr float kDragResistance = 0.5f;  // the content follows half the finger past an edge
constexpr float kMaxOverscroll = 0.4f;   // of the view's size
constexpr float kBarWidth = 4.0f;
constexpr float kBarMargin = 3.0f;
constexpr float kMinBarLength = 16.0f;
constexpr float kEdgeEpsilon = 0.01f;

float length(Vec2 v) {
    return std::sqrt(v.x * v.x + v.y * v.y);
}

// Quick start, slow finish: halfway through the time, 1 - 0.125 = 0.875 of the way is done.
float easeOut(float t) {
    const float u = 1 - t;
    return 1 - u * u * u;
}

}  // namespace

// Drawn after every child of the view: lifts the clip again and draws the scroll bar on top.
class ScrollView::ClipEnd final : public Node {
  public:
    explicit ClipEnd(ScrollView& owner) : owner_(owner) {}

  protected:
    void draw(Renderer& renderer, const Affine& world, Color4B) override {
        // Unset when the view drew without clipping; then there is no saved clip to put back.
        if (owner_.clipActive_) {
            const SavedClip& s = owner_.saved_;
            const SDL_Rect rect{s.x, s.y, s.w, s.h};
            SDL_RenderSetClipRect(renderer.sdl(), s.enabled ? &rect : nullptr);
            owner_.clipActive_ = false;
        }
        owner_.drawScrollBar(renderer, world);
    }

  private:
    ScrollView& owner_;
};

ScrollView::ScrollView() {
    setTouchEnabled(true);
    auto inner = Node::create();
    // With its anchor at the corner, the inner node's position is the scroll offset itself.
    inner->setAnchorPoint({0, 0});
    inner_ = addChild(std::move(inner));
    clipEnd_ = addChild(std::make_unique<ClipEnd>(*this), INT_MAX);
    schedule([this](float dt) { tick(dt); }, 0, "platform.scrollview");
}

ScrollView::~ScrollView() = default;

void ScrollView::setContentSize(Size size) {
    Node::setContentSize(size);
    if (inner_) setInnerContainerSize(inner_->contentSize());
}

void ScrollView::setInnerContainerSize(Size size) {
    const Size view = contentSize();
    const Size old = inner_->contentSize();
    const Size fitted{std::max(size.width, view.width), std::max(size.height, view.height)};
    inner_->setContentSize(fitted);
    // Growing or shrinking keeps the content's top edge where it was, so a list that shows
    // its first rows keeps showing them when rows are added below.
    Vec2 pos = inner_->position();
    // With a 300 high view, content growing from 500 to 700 moves y from -200 to -400, which is
    // the new top.
    pos.y += old.height - fitted.height;
    inner_->setPosition(clampOffset(pos));
}

Size ScrollView::innerContainerSize() const {
    return inner_->contentSize();
}

Node* ScrollView::addContent(std::unique_ptr<Node> node, int zOrder, int tag) {
    return inner_->addChild(std::move(node), zOrder, tag);
}

Vec2 ScrollView::innerContainerPosition() const {
    return inner_->position();
}

// A 300 high view on 700 high content gives -400. The min with 0 keeps the range valid for
// clampOffset when the content is no larger than the view.
Vec2 ScrollView::minOffset() const {
    const Size view = contentSize();
    const Size inner = inner_->contentSize();
    return {std::min(0.0f, view.width - inner.width), std::min(0.0f, view.height - inner.height)};
}

Vec2 ScrollView::clampOffset(Vec2 offset) const {
    const Vec2 lo = minOffset();
    return {std::clamp(offset.x, lo.x, 0.0f), std::clamp(offset.y, lo.y, 0.0f)};
}

void ScrollView::setInnerContainerPosition(Vec2 position) {
    prepareLayout();
    motion_ = Motion::None;
    velocity_ = {};
    if (!std::isfinite(position.x)) position.x = 0;
    if (!std::isfinite(position.y)) position.y = 0;
    inner_->setPosition(clampOffset(position));
    const Vec2 p = inner_->position();
    const Vec2 lo = minOffset();
    // The edge flags are set here without events, so the next moveTo reports an edge only on a
    // fresh arrival.
    atTop_ = p.y <= lo.y + kEdgeEpsilon;
    atBottom_ = p.y >= -kEdgeEpsilon;
    atLeft_ = p.x >= -kEdgeEpsilon;
    atRight_ = p.x <= lo.x + kEdgeEpsilon;
}

void ScrollView::jumpToPercentVertical(float percent) {
    prepareLayout();
    const float p = std::clamp(std::isfinite(percent) ? percent : 0.0f, 0.0f, 100.0f);
    // Percent counts from the top, where y is lowest: with a lowest y of -400, 25 gives -300.
    setInnerContainerPosition({inner_->position().x, minOffset().y * (1 - p / 100)});
}

void ScrollView::jumpToPercentHorizontal(float percent) {
    prepareLayout();
    const float p = std::clamp(std::isfinite(percent) ? percent : 0.0f, 0.0f, 100.0f);
    setInnerContainerPosition({minOffset().x * p / 100, inner_->position().y});
}

void ScrollView::scrollToPercentVertical(float percent, float seconds) {
    prepareLayout();
    const float p = std::clamp(std::isfinite(percent) ? percent : 0.0f, 0.0f, 100.0f);
    scrollToPosition({inner_->position().x, minOffset().y * (1 - p / 100)}, seconds);
}

void ScrollView::scrollToPosition(Vec2 position, float seconds) {
    prepareLayout();
    // Unlike in setInnerContainerPosition, a non-finite target is ignored, and a running motion
    // goes on.
    if (!std::isfinite(position.x) || !std::isfinite(position.y)) return;
    motion_ = Motion::Animate;
    animFrom_ = inner_->position();
    animTo_ = clampOffset(position);
    animTime_ = 0;
    // tick divides by the duration, so zero or negative seconds become a near-instant move.
    animDuration_ = std::max(seconds, 0.001f);
}

bool ScrollView::viewContains(Vec2 world) const {
    const Vec2 local = convertToNodeSpace(world);
    const Size size = contentSize();
    return local.x >= 0 && local.y >= 0 && local.x <= size.width && local.y <= size.height;
}

void ScrollView::interceptTouch(TouchPhase phase, const Touch& touch, Node& claimant,
                                const std::function<void()>& cancel) {
    // track clears the drag flag when the touch ends, so the old value is kept to tell
    // onContentTouch whether the lifted finger had been dragging.
    const bool wasDragging = dragging_;
    track(phase, touch, cancel);
    const bool ending = phase == TouchPhase::Ended || phase == TouchPhase::Cancelled;
    onContentTouch(phase, touch, claimant, ending ? wasDragging : dragging_);
}

void ScrollView::onOwnTouch(TouchPhase phase, const Touch& touch) {
    track(phase, touch, {});
}

Vec2 ScrollView::axisMask() const {
    switch (direction_) {
        case ScrollDirection::Vertical:
            return {0, 1};
        case ScrollDirection::Horizontal:
            return {1, 0};
        case ScrollDirection::Both:
            return {1, 1};
    }
    return {0, 1};
}

Vec2 ScrollView::toLocalDelta(Vec2 worldFrom, Vec2 worldTo) const {
    const Vec2 d = convertToNodeSpace(worldTo) - convertToNodeSpace(worldFrom);
    const Vec2 mask = axisMask();
    return {d.x * mask.x, d.y * mask.y};
}

void ScrollView::track(TouchPhase phase, const Touch& touch, const std::function<void()>& cancel) {
    switch (phase) {
        // A bounce is left running: it ends by itself at the edge, unless a drag takes over.
        case TouchPhase::Began:
            prepareLayout();
            // A finger on a gliding list stops it where it is.
            if (motion_ == Motion::Glide || motion_ == Motion::Animate) motion_ = Motion::None;
            tracking_ = true;
            dragging_ = false;
            touchStart_ = touch.location;
            samples_.clear();
            samples_.push_back({clock_, inner_->position()});
            break;
        case TouchPhase::Moved: {
            if (!tracking_) return;
            if (!dragging_) {
                const Vec2 mask = axisMask();
                const Vec2 d = touch.location - touchStart_;
                // Only movement along an allowed axis counts: 20 points sideways on a vertical
                // view measure 0.
                if (length({d.x * mask.x, d.y * mask.y}) < kDragThreshold) return;
                dragging_ = true;
                motion_ = Motion::None;
                // Reached once per touch, when the press becomes a drag, so the claimant is told a
                // single time to let go.
                if (cancel) cancel();
            }
            // Just the latest step is applied, not the distance since the press, so the content
            // does not jump when the threshold is crossed.
            dragBy(toLocalDelta(touch.previousLocation, touch.location));
            samples_.push_back({clock_, inner_->position()});
            // Old samples go, so that the speed reflects the last moments; two are kept because
            // release needs a pair.
            while (samples_.size() > 2 && clock_ - samples_.front().time > kVelocityWindow) {
                samples_.pop_front();
            }
            break;
        }
        case TouchPhase::Ended:
        case TouchPhase::Cancelled:
            if (!tracking_) return;
            tracking_ = false;
            if (dragging_) {
                dragging_ = false;
                release();
            } else {
                // A press can stop a glide past the edge; without a drag, release is not called
                // and the content must be brought back from here.
                startBounceIfNeeded();
            }
            break;
    }
}

void ScrollView::dragBy(Vec2 delta) {
    const Vec2 lo = minOffset();
    const Size view = contentSize();
    const Vec2 pos = inner_->position();
    const auto axis = [&](float p, float d, float min, float extent) {
        if (!bounce_) return std::clamp(p + d, min, 0.0f);
        const float target = p + d;
        if (target >= min && target <= 0) return target;
        const float limit = extent * kMaxOverscroll;
        // Past an edge half the step counts. With min -400 and extent 300 the limit is 120, so p =
        // -10 and d = 30 give 5, since the full step would reach 20. The range becomes -520 to
        // 120.
        return std::clamp(p + d * kDragResistance, min - limit, limit);
    };
    moveTo({axis(pos.x, delta.x, lo.x, view.width), axis(pos.y, delta.y, lo.y, view.height)});
}

void ScrollView::release() {
    Vec2 velocity;
    // If the newest sample is older than the window, the finger rested before lifting and no glide
    // starts.
    if (inertia_ && samples_.size() >= 2 && clock_ - samples_.back().time <= kVelocityWindow) {
        const Sample& first = samples_.front();
        const Sample& last = samples_.back();
        const double span = last.time - first.time;
        // Samples taken between two ticks share one clock value; the span can then be 0 and the
        // speed stays 0. Moving from -300 to -220 in 0.1 seconds reads as 800 points per second.
        if (span > 0) velocity = (last.offset - first.offset) * static_cast<float>(1.0 / span);
    }
    samples_.clear();
    const float speed = length(velocity);
    if (speed >= kMinFlickSpeed) {
        if (speed > kMaxFlickSpeed) velocity = velocity * (kMaxFlickSpeed / speed);
        motion_ = Motion::Glide;
        velocity_ = velocity;
        return;
    }
    if (!startBounceIfNeeded()) finishMotion();
}

bool ScrollView::startBounceIfNeeded() {
    const Vec2 pos = inner_->position();
    const Vec2 target = clampOffset(pos);
    // False means the offset is already in range; release and tick then end the motion themselves.
    if (target == pos) return false;
    const Vec2 lo = minOffset();
    if (pos.y < lo.y) emit(ScrollEvent::BounceTop);
    if (pos.y > 0) emit(ScrollEvent::BounceBottom);
    if (pos.x > 0) emit(ScrollEvent::BounceLeft);
    if (pos.x < lo.x) emit(ScrollEvent::BounceRight);
    motion_ = Motion::Bounce;
    animFrom_ = pos;
    animTo_ = target;
    animTime_ = 0;
    animDuration_ = kBounceSeconds;
    return true;
}

void ScrollView::finishMotion() {
    // State is cleared before the event, so a scroll started by a listener is not wiped out.
    motion_ = Motion::None;
    velocity_ = {};
    emit(ScrollEvent::ScrollingEnded);
}

void ScrollView::tick(float dt) {
    prepareLayout();
    clock_ += dt;
    // The bar fades from full to nothing in half a second once scrolling stops.
    barAlpha_ = isScrolling() ? 1.0f : std::max(0.0f, barAlpha_ - dt * 2.0f);
    switch (motion_) {
        case Motion::None:
            return;
        case Motion::Glide: {
            const Vec2 pos = inner_->position();
            const bool outside = !(clampOffset(pos) == pos);
            Vec2 next = pos + velocity_ * dt;
            // Decay by exp slows a glide nearly alike at different frame rates. After 0.1 seconds
            // about 70 percent of the speed is left inside the range, about 6 percent outside.
            velocity_ = velocity_ * std::exp(-(outside ? kOverscrollDecay : kGlideDecay) * dt);
            if (!bounce_) {
                const Vec2 clamped = clampOffset(next);
                // Hitting an edge stops that axis alone; the other glides on.
                if (clamped.x != next.x) velocity_.x = 0;
                if (clamped.y != next.y) velocity_.y = 0;
                next = clamped;
            }
            moveTo(next);
            // The decay approaches 0 without a clear end, so the glide is cut off at a small
            // speed; content left past an edge bounces back before the motion ends.
            if (length(velocity_) < kStopSpeed) {
                motion_ = Motion::None;
                if (!startBounceIfNeeded()) finishMotion();
            }
            return;
        }
        case Motion::Bounce:
        case Motion::Animate: {
            animTime_ += dt;
            const float t = std::min(1.0f, animTime_ / animDuration_);
            const float e = easeOut(t);
            moveTo(animFrom_ + (animTo_ - animFrom_) * e);
            if (t >= 1) finishMotion();
            return;
        }
    }
}

void ScrollView::moveTo(Vec2 offset) {
    if (offset == inner_->position()) return;
    inner_->setPosition(offset);
    emit(ScrollEvent::Scrolling);
    const Vec2 lo = minOffset();
    const Size inner = inner_->contentSize();
    const Size view = contentSize();
    const auto edge = [&](bool& flag, bool now, ScrollEvent event) {
        // Sent on arrival: staying at the edge is silent until the offset has left it and come
        // back.
        if (now && !flag) emit(event);
        flag = now;
    };
    // Content that just fits lies on both edges at once, so such an axis reports none.
    if (inner.height > view.height) {
        edge(atTop_, offset.y <= lo.y + kEdgeEpsilon, ScrollEvent::ScrollToTop);
        edge(atBottom_, offset.y >= -kEdgeEpsilon, ScrollEvent::ScrollToBottom);
    }
    if (inner.width > view.width) {
        edge(atLeft_, offset.x >= -kEdgeEpsilon, ScrollEvent::ScrollToLeft);
        edge(atRight_, offset.x <= lo.x + kEdgeEpsilon, ScrollEvent::ScrollToRight);
    }
}

void ScrollView::emit(ScrollEvent event) {
    // A listener may add listeners; iterate over a snapshot.
    const std::vector<EventListener> listeners = listeners_;
    for (const auto& listener : listeners) listener(*this, event);
}

void ScrollView::draw(Renderer& renderer, const Affine& world, Color4B tint) {
    prepareLayout();
    const Size size = contentSize();
    if (backgroundType_ == BackgroundType::Solid) {
        const Color4B color{mul8(backgroundColor_.r, tint.r), mul8(backgroundColor_.g, tint.g),
                            mul8(backgroundColor_.b, tint.b), mul8(backgroundOpacity_, tint.a)};
        renderer.fillRect(world, Rect{{0, 0}, size}, color);
    }
    if (!clipping_) return;
    const View& view = renderer.view();
    const Vec2 a = view.designToFrame(world.apply({0, 0}));
    const Vec2 b = view.designToFrame(world.apply({size.width, size.height}));
    // The two corners may come out in either order once converted to frame coordinates, so min
    // finds the origin and fabs the extent.
    SDL_Rect clip{static_cast<int>(std::floor(std::min(a.x, b.x))),
                  static_cast<int>(std::floor(std::min(a.y, b.y))),
                  static_cast<int>(std::ceil(std::fabs(b.x - a.x))),
                  static_cast<int>(std::ceil(std::fabs(b.y - a.y)))};
    SDL_Renderer* sdl = renderer.sdl();
    SDL_Rect current{};
    saved_.enabled = SDL_RenderIsClipEnabled(sdl) == SDL_TRUE;
    SDL_RenderGetClipRect(sdl, &current);
    saved_ = {saved_.enabled, current.x, current.y, current.w, current.h};
    // Inside another clipping view only the overlap of both may show.
    if (saved_.enabled) {
        SDL_Rect overlap{};
        // No overlap gives an empty rectangle, which the check below turns into one that hides the
        // children.
        if (SDL_IntersectRect(&clip, &current, &overlap) == SDL_FALSE)
            overlap = {clip.x, clip.y, 0, 0};
        clip = overlap;
    }
    // SDL takes an empty rectangle as "no clip"; one pixel off-frame hides everything instead.
    if (clip.w <= 0 || clip.h <= 0) clip = {-2, -2, 1, 1};
    SDL_RenderSetClipRect(sdl, &clip);
    clipActive_ = true;
}

void ScrollView::drawScrollBar(Renderer& renderer, const Affine& world) {
    if (!scrollBar_ || barAlpha_ <= 0) return;
    const Size view = contentSize();
    const Size inner = inner_->contentSize();
    const Vec2 pos = inner_->position();
    const auto alpha = static_cast<std::uint8_t>(110 * barAlpha_);
    if (inner.height > view.height && direction_ != ScrollDirection::Horizontal) {
        const float track = view.height - 2 * kBarMargin;
        // The bar's share of the track equals the view's share of the content: 300 of 600 on a 294
        // track gives 147. Very long content would shrink it to a sliver, hence the lower bound.
        const float len = std::max(kMinBarLength, track * view.height / inner.height);
        // 0 while the top is shown, 1 at the bottom.
        const float down = std::clamp(1 + pos.y / (inner.height - view.height), 0.0f, 1.0f);
        // y points up, so the bar starts high and sinks as down grows: halfway, 3 + 0.5 * 147 =
        // 76.5.
        const float y = kBarMargin + (1 - down) * (track - len);
        renderer.fillRect(world, Rect{{view.width - kBarMargin - kBarWidth, y}, {kBarWidth, len}},
                          Color4B{0, 0, 0, alpha});
    }
    if (inner.width > view.width && direction_ != ScrollDirection::Vertical) {
        const float track = view.width - 2 * kBarMargin;
        const float len = std::max(kMinBarLength, track * view.width / inner.width);
        // x runs from 0 at the left end to negative at the right, hence the minus: -75 with 300 to
        // scroll gives 0.25.
        const float progress = std::clamp(-pos.x / (inner.width - view.width), 0.0f, 1.0f);
        renderer.fillRect(
            world, Rect{{kBarMargin + progress * (track - len), kBarMargin}, {len, kBarWidth}},
            Color4B{0, 0, 0, alpha});
    }
}

}  // namespace platform
