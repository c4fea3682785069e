/*
 * Lets one touch at a time press, slide between and trigger the menu's items. A touch is claimed
 * only if it begins on an item; from then on its phases also go to interceptByScrollers, with
 * cancelPress as the callback that calls the press off. tracking_ spans the whole touch, while
 * cancelled_ blocks further highlighting until the next one.
 */
#include "platform/controls/Menu.h"

#include "platform/controls/Widget.h"

namespace platform {

Menu::Menu() {
    addTouchListener(swallowingListener(this, &Menu::began, &Menu::moved, &Menu::ended));
}

MenuItem* Menu::addItem(std::unique_ptr<MenuItem> item, int zOrder) {
    if (!item) return nullptr;
    // Read before the move, which leaves item null.
    const int tag = item->tag();
    return static_cast<MenuItem*>(addChild(std::unique_ptr<Node>(std::move(item)), zOrder, tag));
}

void Menu::setSwallowTouches(bool swallow) {
    for (const auto& listener : touchListeners()) listener->swallowTouches = swallow;
}

MenuItem* Menu::itemAt(Vec2 world) const {
    if (!insideClippingAncestors(*this, world)) return nullptr;
    const std::vector<Node*> items = children();
    // Later children are tried first, so they win where items overlap.
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
        auto* item = dynamic_cast<MenuItem*>(*it);
        if (!item || !item->isVisible() || !item->isEnabled()) continue;
        // A zero-sized item (its picture failed to load) would still contain its own origin.
        const Size size = item->contentSize();
        if (size.width > 0 && size.height > 0 && item->hitTest(world)) return item;
    }
    return nullptr;
}

// Tests the lifetime before following pressed_, as the item may have been destroyed during the
// press. An item that now has another parent counts as gone too.
MenuItem* Menu::livePressed() const {
    if (!pressed_ || pressedLife_.expired() || pressed_->parent() != this) return nullptr;
    return pressed_;
}

void Menu::press(MenuItem* item) {
    if (MenuItem* old = livePressed(); old && old != item) old->unselected();
    pressed_ = item;
    pressedLife_ = item ? item->lifetime() : std::weak_ptr<const void>();
    if (item) item->selected();
}

bool Menu::began(const Touch& touch) {
    if (tracking_ || !enabled_ || !isVisibleInTree()) return false;
    MenuItem* item = itemAt(touch.location);
    if (!item) return false;
    tracking_ = true;
    cancelled_ = false;
    press(item);
    interceptByScrollers(*this, TouchPhase::Began, touch, [this] { cancelPress(); });
    return true;
}

void Menu::moved(const Touch& touch) {
    if (!tracking_) return;
    if (!cancelled_) {
        MenuItem* item = itemAt(touch.location);
        if (item != livePressed()) {
            if (MenuItem* old = livePressed()) old->unselected();
            pressed_ = nullptr;
            if (item) press(item);
        }
    }
    interceptByScrollers(*this, TouchPhase::Moved, touch, [this] { cancelPress(); });
}

void Menu::ended(const Touch& touch, bool cancelled) {
    if (!tracking_) return;
    // Comes before livePressed, so a cancel raised by this last step still prevents the
    // activation.
    interceptByScrollers(*this, cancelled ? TouchPhase::Cancelled : TouchPhase::Ended, touch,
                         [this] { cancelPress(); });
    tracking_ = false;
    MenuItem* item = livePressed();
    pressed_ = nullptr;
    pressedLife_.reset();
    if (!item) return;
    item->unselected();
    // Runs last, with the press state already cleared, so nothing of the menu is used once
    // activate has been called.
    if (!cancelled && !cancelled_ && enabled_ && item->isEnabled()) item->activate();
}

// Leaves tracking_ set, so moved and ended keep passing the touch on to the scrollers.
void Menu::cancelPress() {
    cancelled_ = true;
    if (MenuItem* item = livePressed()) item->unselected();
    pressed_ = nullptr;
    pressedLife_.reset();
}

}  // namespace platform
