/*
 * Builds the popup's nodes when it first enters a scene and passes its taps on to the subclass.
 * The constructor only keeps the parts and loads the sprite sheet. build then measures the visible
 * area, adds the modal layer and places everything on that layer relative to the centre.
 */
#include "app/core/DialogFrame.h"

#include "app/core/AppContext.h"
#include "app/core/SettingsKeys.h"
#include "platform/core/Resources.h"
#include "platform/core/StoreValues.h"

namespace app {
namespace {

constexpr platform::Color4B kFaintShade{166, 166, 166, 1};

}  // namespace

DialogFrame::DialogFrame(AppContext& ctx, DialogParts parts) : ctx_(ctx), parts_(std::move(parts)) {
    ctx_.resources().addSpriteSheet("plist/Chess-1.plist");
}

void DialogFrame::onEnter() {
    platform::Node::onEnter();
    // Entering again keeps the first content, so a scale stored since then is not picked up.
    if (!built_) build();
}

void DialogFrame::build() {
    built_ = true;
    platform::Resources& res = ctx_.resources();
    const VisibleArea area = VisibleArea::of(ctx_.director());
    centre_ = area.centre();
    scale_ = platform::getFloat(ctx_.store(), keys::kScaleX);
    // Written as a negated test so that NaN falls back to 1 too, along with zero and negative
    // values.
    if (!(scale_ > 0)) scale_ = 1;
    const float s = scale_;
    platform::Node& layer = *addChild(modalLayer(area, kFaintShade));
    // The dialog is as large as the screen it covers, which is how it shows.
    setContentSize(layer.contentSize());

    const platform::Sprite* bg = addFrame(layer, res, "dlgBg.png", {centre_, s});
    backgroundSize_ = bg->contentSize();
    // These sizes are unscaled, so each offset is multiplied by s: dw 400 at s 0.5 puts the
    // buttons 40 to either side.
    const float dw = backgroundSize_.width, dh = backgroundSize_.height;
    addFrame(layer, res, "dlgTtl" + std::to_string(parts_.type) + ".png",
             {offset(centre_, 0, dh * s * 0.15f), s});

    auto* menu = layer.addChild(platform::Menu::create(), 1);
    addButton(*menu, parts_.left, offset(centre_, -dw * s * 0.2f, -dh * s * 0.2f));
    addButton(*menu, parts_.right, offset(centre_, dw * s * 0.2f, -dh * s * 0.2f));
    // Tests whether a tag was given, not its value, so a close tag of 0 still adds the item.
    if (parts_.closeTag) {
        addFrameItem(*menu, res, "dlgClose.png", *parts_.closeTag,
                     {offset(centre_, dw * s * 0.48f, dh * s * 0.48f), s},
                     [this](platform::MenuItem& item) { buttonCallBack(item); })
            ->setName("close");
    }
}

void DialogFrame::addButton(platform::Menu& menu, const DialogButton& button, platform::Vec2 at) {
    platform::Resources& res = ctx_.resources();
    // The menu must already have a parent. The pictures go on that layer at z-order 0, under the
    // menu at 1.
    platform::Node& layer = *menu.parent();
    addFrame(layer, res, button.background, {at, scale_});
    addFrame(layer, res, button.label, {at, scale_});
    addFrameItem(menu, res, "dlgBtnBg.png", button.tag, {at, scale_},
                 [this](platform::MenuItem& item) { buttonCallBack(item); });
}

}  // namespace app
