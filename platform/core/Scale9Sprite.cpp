/*
 * Builds nine-slice pictures and draws them as up to nine textured rectangles. The factories that
 * take a name resolve it through Resources and end in createWithSpriteFrame(), which sets the
 * scale and derives the first content size. draw() works out the cuts anew on each call, so insets
 * or content size changed since the last one take effect without further steps.
 */
#include "platform/core/Scale9Sprite.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"
#include "platform/core/Renderer.h"
#include "platform/core/Resources.h"
#include "platform/core/Texture.h"

namespace platform {

std::unique_ptr<Scale9Sprite> Scale9Sprite::create(Resources& res, std::string_view file,
                                                   CapInsets insets) {
    auto texture = res.texture(file);
    if (!texture) return nullptr;
    return createWithSpriteFrame(frameForTexture(std::move(texture)), insets,
                                 res.contentScaleFactor());
}

std::unique_ptr<Scale9Sprite> Scale9Sprite::createWithSpriteFrameName(Resources& res,
                                                                      std::string_view name,
                                                                      CapInsets insets) {
    const auto frame = res.spriteFrame(name);
    if (!frame) {
        logWarning("sprite", "no loaded sheet has the frame ", name);
        return nullptr;
    }
    return createWithSpriteFrame(*frame, insets, res.contentScaleFactor());
}

std::unique_ptr<Scale9Sprite> Scale9Sprite::createWithSpriteFrame(const SpriteFrame& frame,
                                                                  CapInsets insets,
                                                                  float contentScale) {
    auto sprite = std::make_unique<Scale9Sprite>();
    sprite->frame_ = frame;
    sprite->insets_ = insets;
    // A scale of zero or below becomes 1, because originalSize() and draw() both divide by it.
    sprite->contentScale_ = contentScale > 0 ? contentScale : 1;
    sprite->setAnchorPoint({0.5f, 0.5f});
    // Comes after the frame and the scale are stored, since originalSize() reads both.
    sprite->setContentSize(sprite->originalSize());
    return sprite;
}

Size Scale9Sprite::originalSize() const {
    // Uses the trimmed rectangle rather than the untrimmed size, matching draw(), which cuts its
    // slices from that rectangle alone.
    return frame_.geometry.rect.size * (1 / contentScale_);
}

void Scale9Sprite::draw(Renderer& renderer, const Affine& world, Color4B tint) {
    if (!frame_.texture) return;
    const Size src = frame_.geometry.rect.size;  // pixels
    const Size dst = contentSize();              // points
    const float k = contentScale_;
    // Insets larger than the picture or the target shrink proportionally.
    auto fit = [](float a, float b, float room) {
        a = std::max(0.0f, a), b = std::max(0.0f, b);
        const float total = a + b;
        // With a = 30, b = 10 and room = 20 the margins become 15 and 5, so they never cross. The
        // total > 0 test avoids dividing by zero when the room is negative and both margins are
        // zero.
        return total > room && total > 0 ? std::pair{a * room / total, b * room / total}
                                         : std::pair{a, b};
    };
    // The source keeps at least one pixel of middle to stretch.
    // Whole source pixels, so neighbouring slices meet without a seam.
    const auto [sl, sr] = fit(std::round(insets_.left * k), std::round(insets_.right * k),
                              std::max(0.0f, src.width - 1));
    const auto [st, sb] = fit(std::round(insets_.top * k), std::round(insets_.bottom * k),
                              std::max(0.0f, src.height - 1));
    // Target margins come from the fitted source ones: 20 pixels at k = 2 are 10 points. A target
    // too small for both margins squeezes the corners.
    const auto [dl, dr] = fit(sl / k, sr / k, dst.width);
    const auto [dt, db] = fit(st / k, sb / k, dst.height);
    // Source columns/rows in pixels (y from the top); target ones in points (y up).
    const float sx[4] = {0, sl, src.width - sr, src.width};
    const float sy[4] = {0, st, src.height - sb, src.height};
    const float dx[4] = {0, dl, dst.width - dr, dst.width};
    // Runs downwards to match source rows counted from the top: height 50, dt 10 and db 5 give 50,
    // 40, 5, 0, so row 0 covers y from 40 to 50.
    const float dy[4] = {dst.height, dst.height - dt, db, 0};
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            const Rect part{{sx[col], sy[row]}, {sx[col + 1] - sx[col], sy[row + 1] - sy[row]}};
            const Rect local{{dx[col], dy[row + 1]},
                             {dx[col + 1] - dx[col], dy[row] - dy[row + 1]}};
            // A zero inset leaves its row or column empty; with all four at zero only the middle
            // is drawn.
            if (part.size.width <= 0 || part.size.height <= 0 || local.size.width <= 0 ||
                local.size.height <= 0) {
                continue;
            }
            renderer.drawTexture(*frame_.texture, world, local, frame_.geometry.storedRegion(part),
                                 frame_.geometry.rotated, tint);
        }
    }
}

}  // namespace platform
