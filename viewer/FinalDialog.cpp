/*
 * Builds a hidden, screen-covering dialog once and then reuses it: each show() swaps the verdict
 * and the outer buttons to suit the game that ended. Every button is two parts, pictures in the
 * shaded layer and a tap item in one shared menu, which have to be shown and hidden together. A
 * tap reaches the owner as a tag through the handler given at creation; nothing here hides the
 * dialog in answer to it, so that is left to hide().
 */
#include "viewer/FinalDialog.h"

#include "platform/controls/Menu.h"
#include "platform/core/Label.h"
#include "platform/core/Resources.h"
#include "platform/core/Sprite.h"
#include "viewer/ViewerStyle.h"
#include "viewer/ViewerTexts.h"

namespace viewer {
namespace {

constexpr platform::Color4B kVerdictColour{120, 52, 20, 255};
constexpr float kButtonScale = 0.9f;

}  // namespace

std::unique_ptr<FinalDialog> FinalDialog::create(platform::Resources& res,
                                                 const app::VisibleArea& area, float s,
                                                 Handler onButton) {
    std::unique_ptr<FinalDialog> dialog(new FinalDialog(res, s, std::move(onButton)));
    dialog->setName("final");
    dialog->build(area);
    dialog->setVisible(false);
    return dialog;
}

// The pictures and the item hang from different parents, the layer and the menu, so hiding one
// does not hide the other. With only the look hidden, an unseen button would still take taps.
void FinalDialog::Button::setShown(bool shown) const {
    look->setVisible(shown);
    item->setVisible(shown);
}

// Draws base and label under one new node, so a single setVisible() covers both, and puts the tap
// item at the same place and scale.
FinalDialog::Button FinalDialog::addButton(platform::Node& layer, platform::Menu& menu,
                                           const char* base, const char* label, int tag,
                                           platform::Vec2 at) {
    platform::Node& button = *layer.addChild(platform::Node::create(), 1);
    const float b = kButtonScale * s_;
    app::addFrame(button, res_, base, {at, b});
    app::addFrame(button, res_, label, {at, b});
    platform::MenuItemSprite* item = app::addFrameItem(menu, res_, "dlgBtnBg.png", tag, {at, b},
                                                       [this](platform::MenuItem& pressed) {
                                                           // The tag comes from the pressed item, so one
                                                           // handler serves all three buttons.
                                                           if (isShown() && onButton_)
                                                               onButton_(pressed.tag());
                                                       });
    // Any tag other than the previous and next ones is named "ok", so a fourth button would need
    // its own case here.
    item->setName(tag == kPreviousTag ? "previous" : tag == kNextTag ? "next" : "ok");
    return {&button, item};
}

void FinalDialog::build(const app::VisibleArea& area) {
    // As large as the screen it covers, so that it counts as shown where it shows.
    setAnchorPoint({0, 0});
    setContentSize({area.origin.x + area.width(), area.origin.y + area.height()});
    platform::Node& layer = *addChild(app::modalLayer(area, style::kShade));
    const platform::Vec2 c = area.centre();
    const platform::Sprite* bg = app::addFrame(layer, res_, "dlgBg.png", {c, s_});
    const float dw = bg->contentSize().width * s_, dh = bg->contentSize().height * s_;
    // Picture and words share this spot, and show() makes just one of them visible. With a
    // background 400 high the verdict stands 60 above the centre and the buttons 80 below it.
    const platform::Vec2 verdictAt = app::offset(c, 0, 0.15f * dh);
    verdict_ = app::addFrame(layer, res_, "isWinRed.png", {verdictAt, s_, 1});
    verdictText_ = app::addLabel(layer, res_, " ", {16, kVerdictColour}, {verdictAt, s_, 1});

    auto* menu = layer.addChild(platform::Menu::create(), 2);
    const float y = c.y - 0.2f * dh;
    previous_ = addButton(layer, *menu, "btnBgGreen.png", "dlgBtnPre.png", kPreviousTag,
                          {c.x - 0.3f * dw, y});
    // The returned pair is dropped because OK is offered after every game and is never switched
    // off.
    addButton(layer, *menu, "btnBgBrown.png", "dlgBtnOK.png", kOkTag, {c.x, y});
    next_ =
        addButton(layer, *menu, "btnBgGreen.png", "dlgBtnNext.png", kNextTag, {c.x + 0.3f * dw, y});
}

void FinalDialog::show(int result, bool previousGame, bool nextGame) {
    const bool pictured = result == 1 || result == 2;
    if (pictured) verdict_->setSpriteFrame(res_, result == 1 ? "isWinRed.png" : "isWinBlack.png");
    // For a result such as 3 the sprite keeps its earlier frame and is merely hidden.
    verdict_->setVisible(pictured);
    // A draw or an unknown result has no picture; it says so in words.
    verdictText_->setString(pictured ? " " : texts::result(result));
    verdictText_->setVisible(!pictured);
    // A game that is not there is not offered: neither its item nor its pictures show.
    previous_.setShown(previousGame);
    next_.setShown(nextGame);
    setVisible(true);
}

void FinalDialog::hide() {
    setVisible(false);
}

}  // namespace viewer
