/*
 * Keeps a button's selected flag, its mark picture and its group in step. Inside a living group a
 * tap on an unselected button or setSelected(true) goes through the group's select, which clears
 * the others; a button on its own changes just itself. Button and group point at each other with
 * plain pointers, each paired with a lifetime token tested before the pointer is followed, so
 * either may be destroyed first. Listeners are told after the flags have changed, the button's
 * before the group's.
 */
#include "platform/controls/RadioButton.h"

#include <algorithm>

namespace platform {

RadioButton::RadioButton() {
    setTouchEnabled(true);
    setAnchorPoint({0.5f, 0.5f});
}

RadioButton::~RadioButton() {
    if (group_ && !groupLife_.expired()) group_->removeRadioButton(this);
}

std::unique_ptr<RadioButton> RadioButton::create(std::unique_ptr<Node> background,
                                                 std::unique_ptr<Node> selectedMark) {
    auto button = std::make_unique<RadioButton>();
    Size size;
    // Measured before place moves the nodes away. Width and height are taken separately: pictures
    // of 40 by 30 and 20 by 50 give a 40 by 50 button.
    for (auto* image : {&background, &selectedMark}) {
        if (!*image) continue;
        const Size own = (*image)->contentSize();
        size = {std::max(size.width, own.width), std::max(size.height, own.height)};
    }
    button->setContentSize(size);
    const auto place = [&](std::unique_ptr<Node> image, int z) {
        if (!image) return StateImage();
        image->setAnchorPoint({0.5f, 0.5f});
        image->setPosition(size.width / 2, size.height / 2);
        return StateImage(button->addChild(std::move(image), z));
    };
    button->background_ = place(std::move(background), 0);
    button->mark_ = place(std::move(selectedMark), 1);
    button->applySelected(false);
    return button;
}

std::unique_ptr<RadioButton> RadioButton::create(Resources& res, std::string_view background,
                                                 std::string_view selectedMark,
                                                 PictureSource source) {
    return create(makePicture(res, background, source), makePicture(res, selectedMark, source));
}

// Clearing a grouped button bypasses the group's select, so it works even where allowedNoSelection
// is false.
void RadioButton::setSelected(bool selected) {
    if (group_ && !groupLife_.expired()) {
        if (selected)
            group_->select(this, false);
        else if (selected_)
            applySelected(false);
        return;
    }
    applySelected(selected);
}

void RadioButton::applySelected(bool selected) {
    selected_ = selected;
    if (mark_) mark_.get()->setVisible(selected);
}

void RadioButton::report(RadioButtonEvent event) {
    // A copy, since a listener may add another one and so reallocate the vector being walked; the
    // newcomer first hears the next event.
    const std::vector<EventListener> listeners = listeners_;
    for (const auto& listener : listeners) listener(*this, event);
}

void RadioButton::onClicked() {
    const bool grouped = group_ && !groupLife_.expired();
    if (selected_) {
        // Clearing by tap is reported to the button's listeners; the group's are not called.
        if (grouped && group_->allowedNoSelection()) {
            applySelected(false);
            report(RadioButtonEvent::Unselected);
        }
        return;
    }
    if (grouped) {
        group_->select(this, true);
    } else {
        applySelected(true);
        report(RadioButtonEvent::Selected);
    }
}

void RadioButton::onHighlightChanged(bool highlighted) {
    const float scale = highlighted ? 1 + zoom_ : 1.0f;
    if (background_) background_.get()->setScale(scale);
    if (mark_) mark_.get()->setScale(scale);
}

void RadioButton::onEnabledChanged(bool enabled) {
    background_.tint(enabled ? kNoTint : kDisabledTint);
    mark_.tint(enabled ? kNoTint : kDisabledTint);
}

RadioButtonGroup::~RadioButtonGroup() {
    for (const Entry& e : buttons_) {
        // Dead buttons are skipped: writing to one would touch freed memory.
        if (!e.life.expired()) e.button->group_ = nullptr;
    }
}

// Indexes close up: when the first of three buttons dies, the second becomes index 0.
void RadioButtonGroup::prune() const {
    std::erase_if(buttons_, [](const Entry& e) { return e.life.expired(); });
}

void RadioButtonGroup::addRadioButton(RadioButton* button) {
    if (!button) return;
    // Dead entries go first, as a new button may sit at the address of a destroyed one and would
    // pass for already known.
    prune();
    const bool known = std::any_of(buttons_.begin(), buttons_.end(),
                                   [&](const Entry& e) { return e.button == button; });
    if (known) return;
    if (button->group_ && button->group_ != this && !button->groupLife_.expired()) {
        button->group_->removeRadioButton(button);
    }
    button->group_ = this;
    button->groupLife_ = lifetime();
    buttons_.push_back({button, button->lifetime()});
    // A group shows one selection: a newly added selected button wins over an older one.
    if (button->isSelected()) select(button, false);
}

// Leaves the button's selected flag as it is; a null or unknown button changes nothing.
void RadioButtonGroup::removeRadioButton(RadioButton* button) {
    std::erase_if(buttons_, [&](const Entry& e) { return e.button == button; });
    if (button && button->group_ == this) button->group_ = nullptr;
}

std::size_t RadioButtonGroup::buttonCount() const {
    prune();
    return buttons_.size();
}

RadioButton* RadioButtonGroup::button(std::size_t index) const {
    prune();
    return index < buttons_.size() ? buttons_[index].button : nullptr;
}

int RadioButtonGroup::selectedIndex() const {
    prune();
    for (std::size_t i = 0; i < buttons_.size(); ++i) {
        if (buttons_[i].button->isSelected()) return static_cast<int>(i);
    }
    return -1;
}

void RadioButtonGroup::setSelectedButton(int index, bool notify) {
    prune();
    // Clearing reports nothing, even with notify set. This test must precede the cast below, which
    // would turn -1 into a huge index.
    if (index < 0) {
        if (!allowNone_) return;
        for (const Entry& e : buttons_) e.button->applySelected(false);
        return;
    }
    if (static_cast<std::size_t>(index) >= buttons_.size()) return;
    select(buttons_[static_cast<std::size_t>(index)].button, notify);
}

void RadioButtonGroup::select(RadioButton* chosen, bool notify) {
    prune();
    int index = -1;
    for (std::size_t i = 0; i < buttons_.size(); ++i) {
        RadioButton* b = buttons_[i].button;
        if (b == chosen) {
            index = static_cast<int>(i);
        } else if (b->isSelected()) {
            b->applySelected(false);
        }
    }
    if (index < 0) return;
    // Read before the flag is set, or it would be false each time. Choosing the selected button
    // again therefore reports nothing.
    const bool changed = !chosen->isSelected();
    chosen->applySelected(true);
    if (!notify || !changed) return;
    // The button's own listener may destroy it; the token shows this, and the group's listeners
    // are then not handed a dead button.
    const auto life = chosen->lifetime();
    chosen->report(RadioButtonEvent::Selected);
    if (life.expired()) return;
    const std::vector<EventListener> listeners = listeners_;
    for (const auto& listener : listeners) listener(*chosen, index);
}

}  // namespace platform
