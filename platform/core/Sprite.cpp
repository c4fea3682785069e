/*
 * Makes sprites from an image file, a part of one or a sheet frame, and draws each as one textured
 * rectangle. The factories meet in initWithSpriteFrame(), which fixes the scale before
 * setSpriteFrame() derives the content size from it. Showing a frame clears the picture name, so
 * code that knows a name stores it afterwards.
 */
#include "platform/core/Sprite.h"

#include "platform/core/Log.h"
#include "platform/core/Renderer.h"
#include "platform/core/Resources.h"
#include "platform/core/Texture.h"

namespace platform {

Sprite::Sprite() {
    setAnchorPoint({0.5f, 0.5f});
}

std::unique_ptr<Sprite> Sprite::create(Resources& res, std::string_view file) {
    auto texture = res.texture(file);
    if (!texture) return nullptr;
    auto sprite =
        createWithSpriteFrame(frameForTexture(std::move(texture)), res.contentScaleFactor());
    sprite->picture_ = std::string(file);
    return sprite;
}

std::unique_ptr<Sprite> Sprite::createWithRect(Resources& res, std::string_view file, Rect rect) {
    auto texture = res.texture(file);
    if (!texture) return nullptr;
    const Rect whole{
        {0, 0},
        {static_cast<float>(texture->pixelWidth()), static_cast<float>(texture->pixelHeight())}};
    // Touching the far edge is allowed: in an image 64 wide, x = 32 with width 32 passes and width
    // 33 is refused.
    if (rect.size.width <= 0 || rect.size.height <= 0 || rect.minX() < 0 || rect.minY() < 0 ||
        rect.maxX() > whole.maxX() || rect.maxY() > whole.maxY()) {
        logWarning("sprite", "rectangle outside the image ", file);
        return nullptr;
    }
    // Counts as an untrimmed, unrotated frame, so the content size is that of the rectangle and
    // not of the image.
    SpriteFrame frame{std::move(texture), {rect, false, {0, 0}, rect.size}};
    auto sprite = createWithSpriteFrame(frame, res.contentScaleFactor());
    sprite->picture_ = std::string(file);
    return sprite;
}

std::unique_ptr<Sprite> Sprite::createWithSpriteFrameName(Resources& res, std::string_view name) {
    const auto frame = res.spriteFrame(name);
    if (!frame) {
        logWarning("sprite", "no loaded sheet has the frame ", name);
        return nullptr;
    }
    auto sprite = createWithSpriteFrame(*frame, res.contentScaleFactor());
    sprite->picture_ = std::string(name);
    return sprite;
}

std::unique_ptr<Sprite> Sprite::createWithSpriteFrame(const SpriteFrame& frame,
                                                      float contentScale) {
    auto sprite = std::make_unique<Sprite>();
    sprite->initWithSpriteFrame(frame, contentScale);
    return sprite;
}

void Sprite::initWithSpriteFrame(const SpriteFrame& frame, float contentScale) {
    // Must be set before setSpriteFrame(), which divides by it. Later frames and textures keep
    // using this scale.
    contentScale_ = contentScale > 0 ? contentScale : 1;
    setSpriteFrame(frame);
}

void Sprite::setSpriteFrame(const SpriteFrame& frame) {
    frame_ = frame;
    picture_.clear();
    // A picture of 100 pixels at scale 2 becomes 50 points.
    setContentSize(frame_.geometry.originalSize * (1.0f / contentScale_));
}

bool Sprite::setSpriteFrame(Resources& res, std::string_view name) {
    const auto frame = res.spriteFrame(name);
    if (!frame) {
        logWarning("sprite", "no loaded sheet has the frame ", name);
        return false;
    }
    setSpriteFrame(*frame);
    picture_ = std::string(name);
    return true;
}

bool Sprite::setTexture(Resources& res, std::string_view file) {
    auto texture = res.texture(file);
    if (!texture) return false;
    setSpriteFrame(frameForTexture(std::move(texture)));
    picture_ = std::string(file);
    return true;
}

void Sprite::draw(Renderer& renderer, const Affine& world, Color4B tint) {
    if (!frame_.texture) return;
    const FrameGeometry& g = frame_.geometry;
    // Turns pixels into points. For a 100x100 original trimmed to 60x40 with offset (5, -10), the
    // rectangle below starts at (20 + 5, 30 - 10) = (25, 20) before scaling.
    const float k = 1.0f / contentScale_;
    // A trimmed picture sits inside its untrimmed box, shifted by the offset (y up).
    const Rect local{{((g.originalSize.width - g.rect.size.width) / 2 + g.offset.x) * k,
                      ((g.originalSize.height - g.rect.size.height) / 2 + g.offset.y) * k},
                     g.rect.size * k};
    Affine m = world;
    // Mirrors about the middle of the content box, not of the trimmed picture, so the margins swap
    // sides too: in a box 100 wide, x from 25 to 85 becomes 15 to 75. The translation brings the
    // negated coordinates back into the box.
    if (flipX_ || flipY_) {
        const Size cs = contentSize();
        const Affine flip{
            flipX_ ? -1.0f : 1.0f,    0, 0, flipY_ ? -1.0f : 1.0f, flipX_ ? cs.width : 0.0f,
            flipY_ ? cs.height : 0.0f};
        m = world * flip;
    }
    renderer.drawTexture(*frame_.texture, m, local, g.storedRegion({{0, 0}, g.rect.size}),
                         g.rotated, tint);
}

}  // namespace platform
