/*
 * Keeps a column of nodes inside a scroll view's inner container and reports which one is pressed
 * and picked. Changes set dirty_, and prepareLayout turns that into sizes and positions; it also
 * notices items resized from outside by comparing them with laidSizes_. Touches arrive through
 * onContentTouch, which maps the touched node back to its item and tells the listeners. Jumps and
 * scrolls lay out first, then compute an offset from the resulting positions.
 */
#include "platform/controls/ListView.h"

#include <algorithm>

namespace platform {

namespace {

Size scaledSize(const Node& node) {
    const Size s = node.contentSize();
    return {s.width * std::abs(node.scaleX()), s.height * std::abs(node.scaleY())};
}

}  // namespace

ListView::ListView() {
    setDirection(ScrollDirection::Vertical);
}

Node* ListView::pushBackCustomItem(std::unique_ptr<Node> item) {
    return insertCustomItem(std::move(item), items_.size());
}

// The item is handed over to the inner container; items_ keeps bare pointers in list order,
// whatever order the children were added in. An index past the end appends. The selection follows
// its item: with 2 selected, inserting at 1 or 2 makes it 3.
Node* ListView::insertCustomItem(std::unique_ptr<Node> item, std::size_t index) {
    if (!item) return nullptr;
    Node* added = innerContainer()->addChild(std::move(item));
    index = std::min(index, items_.size());
    items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(index), added);
    if (selected_ >= static_cast<long>(index)) ++selected_;
    dirty_ = true;
    prepareLayout();
    return added;
}

// With 3 selected, removing 1 makes it 2, while removing 3 clears it. Resetting pressedItem_ means
// a touch still down can no longer end in a selection.
void ListView::removeItem(std::size_t index) {
    if (index >= items_.size()) return;
    innerContainer()->removeChild(items_[index]);
    items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(index));
    const long i = static_cast<long>(index);
    if (selected_ == i) selected_ = -1;
    if (selected_ > i) --selected_;
    pressedItem_ = -1;
    dirty_ = true;
    prepareLayout();
}

void ListView::removeLastItem() {
    if (!items_.empty()) removeItem(items_.size() - 1);
}

void ListView::removeAllItems() {
    for (Node* item : items_) innerContainer()->removeChild(item);
    items_.clear();
    selected_ = -1;
    pressedItem_ = -1;
    dirty_ = true;
    prepareLayout();
}

Node* ListView::getItem(std::size_t index) const {
    return index < items_.size() ? items_[index] : nullptr;
}

long ListView::getIndex(const Node* item) const {
    const auto it = std::find(items_.begin(), items_.end(), item);
    return it == items_.end() ? -1 : static_cast<long>(it - items_.begin());
}

// A negative margin counts as 0. This only marks the layout as stale, so several setters in a row
// cost one layout.
void ListView::setItemsMargin(float margin) {
    margin_ = std::max(0.0f, margin);
    dirty_ = true;
}

void ListView::setTopPadding(float padding) {
    topPadding_ = std::max(0.0f, padding);
    dirty_ = true;
}

void ListView::setBottomPadding(float padding) {
    bottomPadding_ = std::max(0.0f, padding);
    dirty_ = true;
}

void ListView::setGravity(ListGravity gravity) {
    gravity_ = gravity;
    dirty_ = true;
}

void ListView::addSelectionListener(SelectionListener listener) {
    selectionListeners_.push_back(std::move(listener));
}

void ListView::refreshView() {
    dirty_ = true;
    prepareLayout();
}

void ListView::prepareLayout() {
    // Stops a nested run, should a call made below lead back here while laidSizes_ is half built.
    if (laying_) return;
    if (!dirty_) {
        // While dirty_ is clear, laidSizes_ has one entry per item, because every change to items_
        // sets the flag.
        for (std::size_t i = 0; i < items_.size(); ++i) {
            if (!(scaledSize(*items_[i]) == laidSizes_[i])) {
                dirty_ = true;
                break;
            }
        }
        if (!dirty_) return;
    }
    laying_ = true;
    dirty_ = false;
    laidSizes_.clear();
    float total = topPadding_ + bottomPadding_;
    for (std::size_t i = 0; i < items_.size(); ++i) {
        laidSizes_.push_back(scaledSize(*items_[i]));
        total += laidSizes_.back().height + (i > 0 ? margin_ : 0);
    }
    const Size view = contentSize();
    setInnerContainerSize({view.width, total});
    const float innerHeight = innerContainerSize().height;
    // y points up, so the column hangs from the top of the height the base class reports. With a
    // height of 300, a top padding of 10 and a 40 px item anchored at 0.5, top is 290 and the
    // item's y is 290 - 40 + 20 = 270; a margin of 5 puts the next top at 245.
    float top = innerHeight - topPadding_;
    for (std::size_t i = 0; i < items_.size(); ++i) {
        Node& item = *items_[i];
        const Size size = laidSizes_[i];
        const Vec2 anchor = item.anchorPoint();
        float left = 0;
        if (gravity_ == ListGravity::CenterHorizontal) left = (view.width - size.width) / 2;
        if (gravity_ == ListGravity::Right) left = view.width - size.width;
        item.setPosition(left + anchor.x * size.width, top - size.height + anchor.y * size.height);
        top -= size.height + margin_;
    }
    laying_ = false;
}

// Climbs from a nested node to the direct child of the inner container. The result is -1 if the
// climb runs out of parents or that child is not an item.
long ListView::itemIndexOf(const Node& descendant) const {
    const Node* node = &descendant;
    while (node && node->parent() != innerContainer()) node = node->parent();
    return node ? getIndex(node) : -1;
}

void ListView::onContentTouch(TouchPhase phase, const Touch& touch, Node& claimant, bool dragged) {
    const long index = itemIndexOf(claimant);
    if (index < 0) return;
    const auto notify = [this](ListViewEvent event) {
        // Walks a copy, since a listener that adds another one would change the vector during the
        // loop.
        const std::vector<SelectionListener> listeners = selectionListeners_;
        for (const auto& listener : listeners) listener(*this, event);
    };
    switch (phase) {
        case TouchPhase::Began:
            pressedItem_ = index;
            // Set on the press itself, so it stays on this item even if the touch turns into a
            // drag.
            selected_ = index;
            notify(ListViewEvent::SelectionStart);
            break;
        case TouchPhase::Moved:
            break;
        case TouchPhase::Ended: {
            const bool same = pressedItem_ == index;
            pressedItem_ = -1;
            // Only a press lifted on its own item, inside the view, and not dragged selects.
            const Node* item = getItem(static_cast<std::size_t>(index));
            if (!same || dragged || !item || !item->hitTest(touch.location) ||
                !viewContains(touch.location) || !insideClippingAncestors(*this, touch.location)) {
                return;
            }
            selected_ = index;
            notify(ListViewEvent::SelectionEnd);
            break;
        }
        case TouchPhase::Cancelled:
            pressedItem_ = -1;
            break;
    }
}

// Pending changes are laid out first, or the positions and laidSizes_ would be stale. In a 200 px
// high view, centring a 40 px item whose bottom is at 400 gives 100 - (400 + 20) = -320 before
// clamping.
Vec2 ListView::offsetForItem(std::size_t index, Vec2 viewAnchor, Vec2 itemAnchor) {
    prepareLayout();
    const Node* item = getItem(index);
    if (!item) return innerContainerPosition();
    const Size size = laidSizes_[index];
    const Vec2 a = item->anchorPoint();
    const float itemBottom = item->position().y - a.y * size.height;
    const float itemLeft = item->position().x - a.x * size.width;
    const Size view = contentSize();
    // Offset such that inner point (itemLeft + ix*w, itemBottom + iy*h) lands on view point.
    return clampOffset({viewAnchor.x * view.width - (itemLeft + itemAnchor.x * size.width),
                        viewAnchor.y * view.height - (itemBottom + itemAnchor.y * size.height)});
}

void ListView::jumpToItem(std::size_t index, Vec2 viewAnchor, Vec2 itemAnchor) {
    if (index >= items_.size()) return;
    setInnerContainerPosition(offsetForItem(index, viewAnchor, itemAnchor));
}

void ListView::scrollToItem(std::size_t index, Vec2 viewAnchor, Vec2 itemAnchor, float seconds) {
    if (index >= items_.size()) return;
    scrollToPosition(offsetForItem(index, viewAnchor, itemAnchor), seconds);
}

}  // namespace platform
