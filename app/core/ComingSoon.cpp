/*
 * Draws a whole screen from nothing but a wanted scene name and the name of the scene before it.
 * createScene copies both names into the object, so they stay valid after the caller's text is
 * gone. init then lays out backdrop, top bar, title, back button and notice in that order, because
 * each position is worked out from what was placed before. The back button's tap ends in onBack,
 * which chooses where to go.
 */
#include "app/core/ComingSoon.h"

#include <utility>

#include "app/core/SceneNames.h"
#include "platform/core/Resources.h"

namespace app {
namespace {

constexpr platform::Color4B kTitleColour{253, 188, 37, 255};
constexpr platform::Color4B kTextColour{255, 243, 210, 255};

}  // namespace

std::unique_ptr<SceneBase> ComingSoon::createScene(AppContext& ctx, std::string_view wanted,
                                                   std::string_view from) {
    return build<ComingSoon>(ctx, std::string(wanted), std::string(from));
}

ComingSoon::ComingSoon(AppContext& ctx, std::string wanted, std::string from)
    : SceneBase(ctx), wanted_(std::move(wanted)), from_(std::move(from)) {}

std::string_view ComingSoon::className() const {
    return scenes::kComingSoon;
}

std::string ComingSoon::featureTitle(std::string_view name) {
    static constexpr std::pair<std::string_view, std::string_view> kTitles[] = {
        {scenes::kMainTab, "中国象棋棋谱"}, {scenes::kFolderMenu, "棋谱库"},
        {scenes::kCblMenu, "棋谱库"},       {scenes::kCbrMenu, "棋谱库"},
        {scenes::kCbrGame, "棋谱研习"},     {scenes::kRobotGame, "AI辅助学习"},
        {scenes::kEndMenu, "残局过关"},     {scenes::kEndLevel, "残局过关"},
        {scenes::kEndGame, "残局过关"},     {scenes::kMainMenu, "主菜单"},
    };
    // A name outside the table comes back unchanged, so the title still says what was asked for.
    for (const auto& [scene, title] : kTitles)
        if (scene == name) return std::string(title);
    return std::string(name);
}

void ComingSoon::init() {
    platform::Resources& r = res();
    r.addSpriteSheet("plist/Chess-1.plist");
    r.addSpriteSheet("plist/Chess-2.plist");
    const Backdrop bg =
        addBackdrop(*this, r, visible(), "background/bgBlack.png", "background/bigBgB.png");
    const platform::Vec2 c = bg.centre;
    const float s = bg.scale, bh = bg.size.height;
    setScale(s);

    platform::Sprite* top = addFrame(*this, r, "topBg.png", {c, s, 1});
    const float topH = top->contentSize().height;
    // The bar is anchored at its middle, so it is lowered by half its own scaled height to meet
    // the picture's top edge. With bh 1000, topH 100 and s 0.5 its centre lies 250 - 25 = 225
    // above the screen centre.
    top->setPosition(offset(c, 0, bh * s * 0.5f - topH * s * 0.5f));
    const platform::Vec2 titleAt = offset(top->position(), 0, -topH * s * 0.1f);
    addLabel(*this, r, featureTitle(wanted_), {9, kTitleColour, "fonts/fzc.ttf"}, {titleAt, s, 2});

    auto* menu = addChild(platform::Menu::create(), 3);
    addButton(*menu, "backBgBtn.png", kBackTag, offset(titleAt, -bg.size.width * s * 0.48f, 0), s)
        ->setAnchorPoint({0, 0.5f});

    addLabel(*this, r, "即将推出，敬请期待", {12, kTextColour}, {c, s, 2})->setName("comingsoon");
}

void ComingSoon::buttonCallBack(platform::MenuItem& sender) {
    if (sender.tag() == kBackTag) onBack();
}

void ComingSoon::onBack() {
    // Returning to a scene of this same class would keep the user on placeholders, so that case
    // and an unknown origin both lead to the main menu.
    go(from_.empty() || from_ == scenes::kComingSoon ? scenes::kMainMenu : from_);
}

}  // namespace app
