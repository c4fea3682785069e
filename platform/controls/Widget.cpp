/*
 * Turns touches on a node into presses, highlights and clicks. began decides whether a touch is
 * claimed, and moved and ended do nothing without that claim. Claimed touches also go to
 * onOwnTouch and to the scroll views above, which receive a callback to cancelPress so that a drag
 * can take the press over. pressing_ lasts for the whole claimed touch, while cancelled_ records
 * that the press no longer counts, so scrolling carries on after the listeners have heard
 * Cancelled.
 */
#include "platform/controls/Widget.h"

#include "platform/controls/ScrollView.h"

namespace platform {

Widget::Widget() {
    addTouchListener(swallowingListener(this, &Widget::began, &Widget::moved, &Widget::ended));
}

void Widget::setEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    // pressing_ stays set here, so the scroll views still get the rest of the touch, but no click
    // can follow.
    if (!enabled) cancelPress();
    onEnabledChanged(enabled);
}

void Widget::addTouchEventListener(TouchEventListener listener) {
    touchListeners_.push_back(std::move(listener));
}

void Widget::addClickEventListener(ClickListener listener) {
    clickListeners_.push_back(std::move(listener));
}

bool Widget::containsTouchPoint(Vec2 world) const {
    const Size size = contentSize();
    return size.width > 0 && size.height > 0 && hitTest(world) &&
           insideClippingAncestors(*this, world);
}

void Widget::cancelPress() {
    if (!pressing_ || cancelled_) return;
    // Set before the listeners run: one that disables the widget or cancels again returns at the
    // check above.
    cancelled_ = true;
    setHighlighted(false);
    for (const auto& listener : touchListeners_) listener(*this, TouchPhase::Cancelled);
}

bool Widget::began(const Touch& touch) {
    if (!touchEnabled_ || !enabled_ || !isVisibleInTree()) return false;
    if (!containsTouchPoint(touch.location)) return false;
    pressing_ = true;
    cancelled_ = false;
    setHighlighted(true);
    for (const auto& listener : touchListeners_) listener(*this, TouchPhase::Began);
    onOwnTouch(TouchPhase::Began, touch);
    forwardToScrollers(TouchPhase::Began, touch);
    return true;
}

void Widget::moved(const Touch& touch) {
    if (!pressing_) return;
    // Sliding off drops the highlight and sliding back restores it, as on a phone.
    if (!cancelled_) setHighlighted(containsTouchPoint(touch.location));
    if (!cancelled_) {
        for (const auto& listener : touchListeners_) listener(*this, TouchPhase::Moved);
    }
    onOwnTouch(TouchPhase::Moved, touch);
    forwardToScrollers(TouchPhase::Moved, touch);
}

void Widget::ended(const Touch& touch, bool cancelled) {
    if (!pressing_) return;
    const TouchPhase phase = cancelled ? TouchPhase::Cancelled : TouchPhase::Ended;
    // The scroll views see the end before the click is judged, so one that cancels at this point
    // still prevents it.
    onOwnTouch(phase, touch);
    forwardToScrollers(phase, touch);
    const bool click = !cancelled && !cancelled_ && enabled_ && containsTouchPoint(touch.location);
    const bool wasCancelled = cancelled_;
    // The state is cleared before listeners and click handlers run, so they find the widget idle.
    // wasCancelled keeps a press that already reported Cancelled from reporting a second end.
    pressing_ = false;
    cancelled_ = false;
    setHighlighted(false);
    if (!wasCancelled) {
        for (const auto& listener : touchListeners_) listener(*this, phase);
    }
    if (!click) return;
    onClicked();
    for (const auto& listener : clickListeners_) listener(*this);
}

void Widget::setHighlighted(bool highlighted) {
    if (highlighted_ == highlighted) return;
    highlighted_ = highlighted;
    onHighlightChanged(highlighted);
}

void Widget::forwardToScrollers(TouchPhase phase, const Touch& touch) {
    interceptByScrollers(*this, phase, touch, [this] { cancelPress(); });
}

bool insideClippingAncestors(const Node& node, Vec2 world) {
    for (const Node* p = node.parent(); p; p = p->parent()) {
        const auto* scroller = dynamic_cast<const ScrollView*>(p);
        if (scroller && scroller->isClippingEnabled() && !scroller->viewContains(world)) {
            return false;
        }
    }
    return true;
}

void interceptByScrollers(Node& claimant, TouchPhase phase, const Touch& touch,
                          const std::function<void()>& cancel) {
    // Goes from the innermost scroll view outwards, and none of them stops the walk.
    for (Node* p = claimant.parent(); p; p = p->parent()) {
        if (auto* scroller = dynamic_cast<ScrollView*>(p)) {
            scroller->interceptTouch(phase, touch, claimant, cancel);
        }
    }
}

}  // namespace platform

namespace platform {

void StateImage::tint(Color3B tint) const {
    // Tints start from base_, not from the node's present colour, so repeated state changes do not
    // darken the picture further.
    if (!node_) return;
    node_->setColor({mul8(base_.r, tint.r), mul8(base_.g, tint.g), mul8(base_.b, tint.b)});
}

}  // namespace platform
