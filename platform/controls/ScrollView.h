#pragma once

#include <deque>
#include <functional>
#include <memory>

#include "platform/controls/Widget.h"

namespace platform {

enum class ScrollDirection { Vertical, Horizontal, Both };

enum class ScrollEvent {
    ScrollToTop,  // the content's top edge reached the view's top
    ScrollToBottom,
    ScrollToLeft,
    ScrollToRight,
    Scrolling,  // the content moved (drag, inertia, bounce or animated scroll)
    BounceTop,  // an overscroll springs back
    BounceBottom,
    BounceLeft,
    BounceRight,
    ScrollingEnded,  // the content came to rest after a drag or an animated scroll
};

// A view onto an inner container larger than itself. The finger drags the container, a flick
// keeps it gliding and slowing down, and an overscroll springs back when bouncing is on. What
// lies outside the view is clipped. The container's position is the scroll offset: (0, 0)
// shows its bottom-left corner, and y = view height - container height shows its top.
class ScrollView : public Widget {
  public:
    using EventListener = std::function<void(ScrollView&, ScrollEvent)>;

    ScrollView();
    ~ScrollView() override;
    static std::unique_ptr<ScrollView> create() { return std::make_unique<ScrollView>(); }

    void setDirection(ScrollDirection direction) { direction_ = direction; }
    ScrollDirection direction() const { return direction_; }

    // The view's size. The container is never smaller than the view.
    void setContentSize(Size size) override;
    void setInnerContainerSize(Size size);
    Size innerContainerSize() const;
    Node* innerContainer() const { return inner_; }
    Node* addContent(std::unique_ptr<Node> node, int zOrder = 0, int tag = kNoTag);
    template <class T>
    T* addContent(std::unique_ptr<T> node, int zOrder = 0, int tag = kNoTag) {
        return static_cast<T*>(addContent(std::unique_ptr<Node>(std::move(node)), zOrder, tag));
    }

    Vec2 innerContainerPosition() const;
    // Places the container, kept inside the scroll range; stops any glide.
    void setInnerContainerPosition(Vec2 position);
    // 0 shows the top (or left) edge, 100 the bottom (or right).
    void jumpToPercentVertical(float percent);
    void jumpToPercentHorizontal(float percent);
    void jumpToTop() { jumpToPercentVertical(0); }
    void jumpToBottom() { jumpToPercentVertical(100); }
    void scrollToPercentVertical(float percent, float seconds);
    void scrollToTop(float seconds) { scrollToPercentVertical(0, seconds); }
    void scrollToBottom(float seconds) { scrollToPercentVertical(100, seconds); }
    // Glides the container to a position (kept in range) over `seconds`.
    void scrollToPosition(Vec2 position, float seconds);

    void setBounceEnabled(bool enabled) { bounce_ = enabled; }
    bool isBounceEnabled() const { return bounce_; }
    void setInertiaScrollEnabled(bool enabled) { inertia_ = enabled; }
    void setScrollBarEnabled(bool enabled) { scrollBar_ = enabled; }
    bool isScrollBarEnabled() const { return scrollBar_; }
    void setClippingEnabled(bool enabled) { clipping_ = enabled; }
    bool isClippingEnabled() const { return clipping_; }
    void setBackGroundColorType(BackgroundType type) { backgroundType_ = type; }
    void setBackGroundColor(Color3B color) { backgroundColor_ = color; }
    void setBackGroundColorOpacity(std::uint8_t opacity) { backgroundOpacity_ = opacity; }

    void addEventListener(EventListener listener) { listeners_.push_back(std::move(listener)); }

    // True while the finger drags or the content glides, bounces or scrolls by itself.
    bool isScrolling() const { return dragging_ || motion_ != Motion::None; }

    // Whether a world point is inside the view rectangle.
    bool viewContains(Vec2 world) const;
    // A touch claimed by a button, menu or item inside: watched so that a drag scrolls.
    void interceptTouch(TouchPhase phase, const Touch& touch, Node& claimant,
                        const std::function<void()>& cancel);

  protected:
    void draw(Renderer& renderer, const Affine& world, Color4B tint) override;
    void onOwnTouch(TouchPhase phase, const Touch& touch) override;
    // A touch claimed inside the content: `dragged` tells whether it became a scroll.
    virtual void onContentTouch(TouchPhase /*phase*/, const Touch& /*touch*/, Node& /*claimant*/,
                                bool /*dragged*/) {}
    // Lets a list lay out its items before the container is measured.
    virtual void prepareLayout() {}
    void emit(ScrollEvent event);
    bool isDragging() const { return dragging_; }
    Vec2 minOffset() const;  // the lowest allowed container position (top or right shown)
    Vec2 clampOffset(Vec2 offset) const;

  private:
    class ClipEnd;
    enum class Motion { None, Glide, Bounce, Animate };

    void track(TouchPhase phase, const Touch& touch, const std::function<void()>& cancel);
    void dragBy(Vec2 delta);
    void release();
    void tick(float dt);
    void moveTo(Vec2 offset);
    bool startBounceIfNeeded();
    void finishMotion();
    Vec2 toLocalDelta(Vec2 worldFrom, Vec2 worldTo) const;
    Vec2 axisMask() const;
    void drawScrollBar(Renderer& renderer, const Affine& world);

    Node* inner_ = nullptr;
    ClipEnd* clipEnd_ = nullptr;
    std::vector<EventListener> listeners_;
    ScrollDirection direction_ = ScrollDirection::Vertical;
    bool bounce_ = true;
    bool inertia_ = true;
    bool scrollBar_ = true;
    bool clipping_ = true;
    BackgroundType backgroundType_ = BackgroundType::None;
    Color3B backgroundColor_{255, 255, 255};
    std::uint8_t backgroundOpacity_ = 255;

    // The touch being followed, whether on the background or claimed inside.
    bool tracking_ = false;
    bool dragging_ = false;
    Vec2 touchStart_;
    struct Sample {
        double time;
        Vec2 offset;
    };
    std::deque<Sample> samples_;
    double clock_ = 0;

    Motion motion_ = Motion::None;
    Vec2 velocity_;
    Vec2 animFrom_, animTo_;
    float animTime_ = 0, animDuration_ = 0;
    float barAlpha_ = 0;
    bool atTop_ = false, atBottom_ = false, atLeft_ = false, atRight_ = false;

    // The clip rectangle in force before this view set its own, restored after the children.
    struct SavedClip {
        bool enabled = false;
        int x = 0, y = 0, w = 0, h = 0;
    };
    SavedClip saved_;
    bool clipActive_ = false;
    friend class ClipEnd;
};

}  // namespace platform
