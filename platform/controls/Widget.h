#pragma once

#include <functional>

#include "platform/core/Node.h"

namespace platform {

class ScrollView;

enum class TouchPhase { Began, Moved, Ended, Cancelled };
enum class BackgroundType { None, Solid };

// A node that takes touches itself: buttons, radio buttons, layouts and the scroll views. It
// claims a touch only while it is enabled, shown and under the finger, and only inside the
// visible part of every scroll view around it, so a row scrolled out of a list can never be
// pressed. Touches it claims are also shown to the scroll views around it, which is how a drag
// that starts on a button still scrolls the list and cancels the press.
class Widget : public Node {
  public:
    using TouchEventListener = std::function<void(Widget&, TouchPhase)>;
    using ClickListener = std::function<void(Widget&)>;

    Widget();

    void setTouchEnabled(bool enabled) { touchEnabled_ = enabled; }
    bool isTouchEnabled() const { return touchEnabled_; }
    // A disabled widget ignores touches and draws itself greyed or with its disabled picture.
    void setEnabled(bool enabled);
    bool isEnabled() const { return enabled_; }
    bool isHighlighted() const { return highlighted_; }

    void addTouchEventListener(TouchEventListener listener);
    void addClickEventListener(ClickListener listener);

    // Ends the press without a click: an enclosing scroll view calls it when the touch turns
    // into a drag.
    void cancelPress();

    // Whether a world point is on the widget and inside every clipping scroll view around it.
    bool containsTouchPoint(Vec2 world) const;

  protected:
    virtual void onHighlightChanged(bool /*highlighted*/) {}
    virtual void onEnabledChanged(bool /*enabled*/) {}
    // A touch that began on the widget ended on it and was not taken over by a drag.
    virtual void onClicked() {}
    // Lets a scroll view handle the touches that land on its own background.
    virtual void onOwnTouch(TouchPhase, const Touch&) {}

  private:
    bool began(const Touch& touch);
    void moved(const Touch& touch);
    void ended(const Touch& touch, bool cancelled);
    void setHighlighted(bool highlighted);
    void forwardToScrollers(TouchPhase phase, const Touch& touch);

    std::vector<TouchEventListener> touchListeners_;
    std::vector<ClickListener> clickListeners_;
    bool touchEnabled_ = false;
    bool enabled_ = true;
    bool highlighted_ = false;
    bool pressing_ = false;
    bool cancelled_ = false;
};

// Whether a world point is inside the view rectangle of every scroll view above `node`.
bool insideClippingAncestors(const Node& node, Vec2 world);

// Shows a touch claimed by `claimant` (a widget or a menu) to the scroll views around it.
// `cancel` ends the claimant's press when a scroll view takes the touch over as a drag.
void interceptByScrollers(Node& claimant, TouchPhase phase, const Touch& touch,
                          const std::function<void()>& cancel);

}  // namespace platform

namespace platform {

// A picture inside a control whose colour the control darkens or greys for its state, on top
// of whatever colour the picture was given.
class StateImage {
  public:
    StateImage() = default;
    explicit StateImage(Node* node) : node_(node), base_(node ? node->color() : Color3B{}) {}
    Node* get() const { return node_; }
    explicit operator bool() const { return node_ != nullptr; }
    void tint(Color3B tint) const;

  private:
    Node* node_ = nullptr;
    Color3B base_;
};

inline constexpr Color3B kNoTint{255, 255, 255};
inline constexpr Color3B kPressedTint{200, 200, 200};
inline constexpr Color3B kDisabledTint{185, 185, 185};

}  // namespace platform
