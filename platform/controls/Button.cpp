/*
 * Draws a container's solid background and manages the pictures and title of a pressable button.
 * Both create() paths hand their images to adopt(), which makes them children of the button and
 * keeps a StateImage for each. From then on size changes go through fitImages(), which centres and
 * stretches, and state changes go through updateLook(), which picks the visible image, its tint
 * and the press zoom.
 */
#include "platform/controls/Button.h"

#include "platform/core/Renderer.h"

namespace platform {

std::unique_ptr<Layout> Layout::create(Size size) {
    auto layout = std::make_unique<Layout>();
    layout->setContentSize(size);
    return layout;
}

void Layout::draw(Renderer& renderer, const Affine& world, Color4B tint) {
    if (backgroundType_ != BackgroundType::Solid) return;
    // The tint scales colour and alpha alike, so a faded parent fades the background with it.
    const Color4B color{mul8(backgroundColor_.r, tint.r), mul8(backgroundColor_.g, tint.g),
                        mul8(backgroundColor_.b, tint.b), mul8(backgroundOpacity_, tint.a)};
    renderer.fillRect(world, Rect{{0, 0}, contentSize()}, color);
}

Button::Button() {
    setTouchEnabled(true);
    setAnchorPoint({0.5f, 0.5f});
}

std::unique_ptr<Button> Button::create(std::unique_ptr<Node> normal, std::unique_ptr<Node> pressed,
                                       std::unique_ptr<Node> disabled) {
    auto button = std::make_unique<Button>();
    button->normal_ = button->adopt(std::move(normal));
    button->pressed_ = button->adopt(std::move(pressed));
    button->disabled_ = button->adopt(std::move(disabled));
    // Widget's version is called directly because fitImages() runs just below; the button's own
    // override would run it a second time.
    if (button->normal_) button->Widget::setContentSize(button->normal_.get()->contentSize());
    button->fitImages();
    button->updateLook();
    return button;
}

std::unique_ptr<Button> Button::create(Resources& res, std::string_view normal,
                                       std::string_view pressed, std::string_view disabled,
                                       PictureSource source) {
    return create(makePicture(res, normal, source), makePicture(res, pressed, source),
                  makePicture(res, disabled, source));
}

StateImage Button::adopt(std::unique_ptr<Node> image) {
    if (!image) return StateImage();
    image->setAnchorPoint({0.5f, 0.5f});
    return StateImage(addChild(std::move(image), -1));
}

void Button::setScale9Enabled(bool enabled) {
    scale9_ = enabled;
    fitImages();
}

void Button::setContentSize(Size size) {
    Widget::setContentSize(size);
    fitImages();
}

void Button::setTitle(std::unique_ptr<Node> title) {
    // title_ only points at a child that the node tree owns, so the child is removed before the
    // pointer is cleared.
    if (title_) removeChild(title_);
    title_ = nullptr;
    if (!title) return;
    title->setAnchorPoint({0.5f, 0.5f});
    title_ = addChild(std::move(title), 1);
    fitImages();
}

void Button::fitImages() {
    const Size size = contentSize();
    for (const StateImage* state : {&normal_, &pressed_, &disabled_}) {
        Node* image = state->get();
        if (!image) continue;
        image->setPosition(size.width / 2, size.height / 2);
        const Size own = image->contentSize();
        // Pictures that stretch themselves (nine-slice sprites) take the size; others scale.
        if (scale9_ && own.width > 0 && own.height > 0) {
            image->setContentSize(size);
            if (!(image->contentSize() == size)) {
                // The factor uses the size from before the attempt: an image 100 wide in a button
                // 200 wide gets scale 2.
                image->setScale(size.width / own.width, size.height / own.height);
            }
        }
    }
    if (title_) title_->setPosition(size.width / 2, size.height / 2);
}

void Button::onHighlightChanged(bool) {
    updateLook();
}

void Button::onEnabledChanged(bool) {
    updateLook();
}

void Button::updateLook() {
    const bool down = isHighlighted() && isEnabled();
    const StateImage* shown = &normal_;
    if (!isEnabled() && disabled_) shown = &disabled_;
    if (down && pressed_) shown = &pressed_;
    for (const StateImage* image : {&normal_, &pressed_, &disabled_}) {
        if (*image) image->get()->setVisible(image == shown);
    }
    // With scale9_ on, the picture's scale may hold the stretch from fitImages(), so the zoom
    // leaves it alone. Otherwise the default zoom_ of 0.05 shows a pressed picture at 0.95.
    if (*shown && !pressed_ && !scale9_) shown->get()->setScale(down ? 1 - zoom_ : 1.0f);
    shown->tint(!isEnabled() && !disabled_ ? kDisabledTint : kNoTint);
    if (title_) title_->setScale(down && !pressed_ ? 1 - zoom_ : 1.0f);
}

}  // namespace platform
