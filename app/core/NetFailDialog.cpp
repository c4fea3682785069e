/*
 * Offers a retry or an exit after a failed request, using one set of nodes that is shown and
 * hidden again. create builds the content at once and leaves it invisible; show stores the retry
 * and reveals it. A tap reaches onItem, which either hides the dialog and runs the stored retry or
 * leaves the app. Visibility is the only record of whether the dialog is open.
 */
#include "app/core/NetFailDialog.h"

#include "app/core/AppContext.h"
#include "platform/core/Resources.h"

namespace app {
namespace {

constexpr platform::Color4B kGreyShade{166, 166, 166, 28};
constexpr float kButtonScale = 0.9f;

}  // namespace

std::unique_ptr<NetFailDialog> NetFailDialog::create(AppContext& ctx, float scale, int retryTag,
                                                     int exitTag) {
    // The constructor is private, so std::make_unique could not call it.
    std::unique_ptr<NetFailDialog> dialog(new NetFailDialog(ctx));
    dialog->setName("netfail");
    dialog->build(scale, retryTag, exitTag);
    dialog->setVisible(false);
    return dialog;
}

void NetFailDialog::build(float s, int retryTag, int exitTag) {
    // Only the retry tag is kept, since onItem takes any other tag as exit. The two tags must
    // therefore differ.
    retryTag_ = retryTag;
    platform::Resources& res = ctx_.resources();
    res.addSpriteSheet("plist/Chess-1.plist");
    const VisibleArea area = VisibleArea::of(ctx_.director());
    platform::Node& layer = *addChild(modalLayer(area, kGreyShade));

    const platform::Vec2 c = area.centre();
    const platform::Sprite* bg = addFrame(layer, res, "dlgBg.png", {c, s});
    const float dw = bg->contentSize().width, dh = bg->contentSize().height;
    addFrame(layer, res, "dlgTtl5.png", {offset(c, 0, 0.2f * dh * s), s});

    const float b = kButtonScale * s;
    // The offsets are not symmetric: with dw 400 and s 0.5, retry sits 30 left of the centre and
    // exit 40 right.
    const platform::Vec2 retryAt = offset(c, -0.15f * dw * s, -0.2f * dh * s);
    const platform::Vec2 exitAt = offset(c, 0.2f * dw * s, -0.2f * dh * s);
    addFrame(layer, res, "btnBgGreen.png", {retryAt, b});
    addFrame(layer, res, "dlgBtnRestart.png", {retryAt, b});
    addFrame(layer, res, "btnBgBrown.png", {exitAt, b});
    addFrame(layer, res, "dlgBtnExit.png", {exitAt, b});

    auto* menu = layer.addChild(platform::Menu::create(), 1);
    const auto onItem = [this](platform::MenuItem& item) { this->onItem(item); };
    addFrameItem(*menu, res, "dlgBtnBg.png", retryTag, {retryAt, b}, onItem)->setName("retry");
    addFrameItem(*menu, res, "dlgBtnBg.png", exitTag, {exitAt, b}, onItem)->setName("exit");
}

void NetFailDialog::show(std::function<void()> retry) {
    // Showing again replaces the earlier retry, so one tap repeats only the latest request.
    retry_ = std::move(retry);
    setVisible(true);
}

void NetFailDialog::hide() {
    setVisible(false);
}

void NetFailDialog::onItem(platform::MenuItem& item) {
    // A tap that arrives while the dialog is hidden must neither repeat a request nor close the
    // app.
    if (!isShown()) return;
    if (item.tag() == retryTag_) {
        // Hiding comes before the retry: if the retry fails at once and calls show, hiding
        // afterwards would cover up the new offer.
        hide();
        // The retry may show the dialog again with a new retry; keep this one alive meanwhile.
        const std::function<void()> retry = std::move(retry_);
        if (retry) retry();
    } else {
        ctx_.exitApp();
    }
}

}  // namespace app
