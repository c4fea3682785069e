/*
 * Turns press, release and enable changes on menu buttons into a new look and a callback. The base
 * class stores the flags and then calls the virtual updateLook, where each kind of item works out
 * its look from isSelected and isEnabled, so no earlier look has to be undone. Pictures, labels
 * and sub-items are children of their item, which keeps plain pointers to them. A toggle passes
 * its state on to its sub-items and steps to the next one before its callback runs.
 */
#include "platform/controls/MenuItem.h"

#include <algorithm>

namespace platform {

namespace {

constexpr float kLabelPressedZoom = 1.1f;

}  // namespace

// Disabling also drops the press, so an item enabled again later comes back unpressed.
void MenuItem::setEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    if (!enabled) selected_ = false;
    updateLook();
}

void MenuItem::selected() {
    selected_ = true;
    updateLook();
}

void MenuItem::unselected() {
    selected_ = false;
    updateLook();
}

void MenuItem::activate() {
    if (enabled_ && callback_) callback_(*this);
}

// --- MenuItemSprite -----------------------------------------------------------------------

std::unique_ptr<MenuItemSprite> MenuItemSprite::create(std::unique_ptr<Node> normal,
                                                       std::unique_ptr<Node> selected,
                                                       std::unique_ptr<Node> disabled,
                                                       Callback callback) {
    auto item = std::make_unique<MenuItemSprite>();
    item->setAnchorPoint({0.5f, 0.5f});
    item->setCallback(std::move(callback));
    item->normal_ = item->adopt(std::move(normal));
    item->selected_ = item->adopt(std::move(selected));
    item->disabled_ = item->adopt(std::move(disabled));
    if (item->normal_) item->setContentSize(item->normal_.get()->boundingBox().size);
    item->updateLook();
    return item;
}

StateImage MenuItemSprite::adopt(std::unique_ptr<Node> image) {
    if (!image) return StateImage();
    image->setAnchorPoint({0, 0});
    image->setPosition(0, 0);
    return StateImage(addChild(std::move(image)));
}

// A null image leaves the item without a normal picture but with its former size. The closing
// updateLook gives the new node the current pressed or disabled look.
void MenuItemSprite::setNormalImage(std::unique_ptr<Node> image) {
    if (normal_) removeChild(normal_.get());
    normal_ = adopt(std::move(image));
    if (normal_) setContentSize(normal_.get()->boundingBox().size);
    updateLook();
}

void MenuItemSprite::updateLook() {
    // Pressed counts only while enabled, so the pressed and disabled cases below cannot both
    // apply.
    const bool pressed = isSelected() && isEnabled();
    const StateImage* shown = &normal_;
    if (!isEnabled() && disabled_) shown = &disabled_;
    if (pressed && selected_) shown = &selected_;
    for (const StateImage* image : {&normal_, &selected_, &disabled_}) {
        if (*image) image->get()->setVisible(image == shown);
    }
    // Scenes often give the same picture for both states: darken it so a press still shows.
    Color3B tint = kNoTint;
    if (pressed && !selected_) tint = kPressedTint;
    if (!isEnabled() && !disabled_) tint = kDisabledTint;
    // Written on every update, kNoTint included: a normal picture darkened by a press gets its
    // plain colour back here on release.
    shown->tint(tint);
}

std::unique_ptr<MenuItemSprite> MenuItemImage::create(Resources& res, std::string_view normal,
                                                      std::string_view selected,
                                                      std::string_view disabled,
                                                      MenuItem::Callback callback,
                                                      PictureSource source) {
    return MenuItemSprite::create(makePicture(res, normal, source),
                                  makePicture(res, selected, source),
                                  makePicture(res, disabled, source), std::move(callback));
}

// --- MenuItemLabel ------------------------------------------------------------------------

std::unique_ptr<MenuItemLabel> MenuItemLabel::create(std::unique_ptr<Node> label,
                                                     Callback callback) {
    auto item = std::make_unique<MenuItemLabel>();
    item->setAnchorPoint({0.5f, 0.5f});
    item->setCallback(std::move(callback));
    if (label) {
        label->setAnchorPoint({0.5f, 0.5f});
        // Taken once: a colour set on the label later is overwritten with this one at the next
        // updateLook of an enabled item.
        item->enabledColor_ = label->color();
        item->label_ = item->addChild(std::move(label));
    }
    item->fitToLabel();
    return item;
}

// Centres the label, so that it swells about the item's middle: an 80 by 20 label sits at (40,
// 10). The size is written just when it differs, since draw calls this too.
void MenuItemLabel::fitToLabel() {
    if (!label_) return;
    const Size size = label_->contentSize();
    if (!(contentSize() == size)) setContentSize(size);
    label_->setPosition(size.width / 2, size.height / 2);
}

void MenuItemLabel::updateLook() {
    if (!label_) return;
    label_->setScale(isSelected() && isEnabled() ? kLabelPressedZoom : 1.0f);
    label_->setColor(isEnabled() ? enabledColor_ : disabledColor_);
}

void MenuItemLabel::draw(Renderer&, const Affine&, Color4B) {
    // The text may change after creation; keep the touch area on the label.
    fitToLabel();
}

// --- MenuItemToggle -----------------------------------------------------------------------

std::unique_ptr<MenuItemToggle> MenuItemToggle::create(std::vector<std::unique_ptr<MenuItem>> items,
                                                       Callback callback) {
    auto toggle = std::make_unique<MenuItemToggle>();
    toggle->setAnchorPoint({0.5f, 0.5f});
    toggle->setCallback(std::move(callback));
    for (auto& item : items) {
        // Nulls are dropped, so indexes count real items: {a, null, b} has indexes 0 and 1.
        if (!item) continue;
        item->setAnchorPoint({0, 0});
        item->setPosition(0, 0);
        toggle->items_.push_back(toggle->addChild(std::move(item)));
    }
    toggle->updateLook();
    return toggle;
}

MenuItem* MenuItemToggle::selectedItem() const {
    return items_.empty() ? nullptr : items_[index_];
}

void MenuItemToggle::setSelectedIndex(std::size_t index) {
    // With no items, size() - 1 would wrap around to a huge number. Otherwise an index past the
    // end means the last item: 5 with two items selects index 1. The callback does not run.
    if (items_.empty()) return;
    index_ = std::min(index, items_.size() - 1);
    updateLook();
}

void MenuItemToggle::selected() {
    MenuItem::selected();
    if (MenuItem* item = selectedItem()) item->selected();
}

void MenuItemToggle::unselected() {
    MenuItem::unselected();
    if (MenuItem* item = selectedItem()) item->unselected();
}

void MenuItemToggle::activate() {
    if (!isEnabled() || items_.empty()) return;
    // Release the shown sub-item before the step; afterwards selectedItem names the next one, and
    // this one would stay pressed while hidden. The modulo wraps the last index to 0, and the
    // callback comes last so that it reads the new index. The sub-items' own callbacks are not
    // run.
    if (MenuItem* item = selectedItem()) item->unselected();
    setSelectedIndex((index_ + 1) % items_.size());
    MenuItem::activate();
}

void MenuItemToggle::updateLook() {
    for (std::size_t i = 0; i < items_.size(); ++i) {
        items_[i]->setVisible(i == index_);
        items_[i]->setEnabled(isEnabled());
    }
    if (MenuItem* item = selectedItem()) setContentSize(item->contentSize());
}

}  // namespace platform
