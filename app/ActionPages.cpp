/*
 * Builds two tab pages that each pair a line of text with one button. The shared constructor lays
 * out the bar, the line and the button; each derived class supplies only its texts and a lambda,
 * one opening the tab container's share dialog, the other calling marketComment. Building a page
 * runs no action: the lambda waits in the button for a tap.
 */
#include "app/ActionPages.h"

#include <string>
#include <utility>

#include "app/MainTab.h"
#include "app/core/AppContext.h"
#include "net/WXAPIManager.h"
#include "platform/core/Resources.h"

namespace app {
namespace {

constexpr platform::Color4B kActionLineColour{240, 226, 196, 255};
constexpr platform::Color4B kActionCaptionColour{255, 212, 132, 255};
constexpr float kActionLineSize = 10;
constexpr float kActionCaptionSize = 10;
constexpr int kActionButtonTag = 1;

}  // namespace

ActionPage::ActionPage(MainTab& tabs, const Texts& texts, std::function<void()> action)
    : TabPage(tabs) {
    setName(std::string(texts.name));
    platform::Resources& r = res();
    const float s = frame().s;
    const TopBar bar = addTopBar();
    addTitle(bar, texts.title);

    // In the upper half of the page area, where the eye lands after the dialog or the
    // market page has gone.
    const platform::Size area = areaSize(bar);
    const float top = bar.at.y - bar.height * s * 0.5f;
    // With an area 400 high the middle lies 160 below the bar; the line goes 32 above that and the
    // button 16 below it.
    const platform::Vec2 middle{frame().centre.x, top - area.height * 0.4f};
    platform::Label* line = addLabel(*this, r, texts.line, {kActionLineSize, kActionLineColour},
                                     {offset(middle, 0, area.height * 0.08f), s, 2});
    // The label is itself scaled by s, so the limit is divided by it: 256 wanted at s 0.5 becomes
    // 512.
    line->setMaxLineWidth(frame().width * 0.8f / s);
    line->setAlignment(platform::TextAlignment::Center);
    line->setName("line");

    auto* menu = addChild(platform::Menu::create(), 3);
    platform::MenuItemSprite* button = addFrameItem(
        *menu, r, "btnBgGreen.png", kActionButtonTag, {offset(middle, 0, -area.height * 0.04f), s},
        [act = std::move(action)](platform::MenuItem&) { act(); });
    button->setName("again");
    const platform::Size size = button->contentSize();
    // A child of the button, so a tap on the caption is a tap on it.
    addLabel(*button, r, texts.caption, {kActionCaptionSize, kActionCaptionColour},
             {{size.width / 2, size.height / 2}, 1, 1});
}

Tab2::Tab2(MainTab& tabs)
    : ActionPage(tabs, {"share", "分享", "把 Tavlon 推荐给微信好友，或分享到朋友圈", "分享"},
                 [&tabs] { tabs.openShareDialog(); }) {}

// Capturing this before the base is built works because ctx() is called on a tap, not during
// construction.
Tab3::Tab3(MainTab& tabs)
    : ActionPage(tabs, {"rate", "评价", "喜欢 Tavlon 吗？欢迎在应用市场打分、留下意见", "去评价"},
                 [this] { ctx().wx().marketComment(); }) {}

}  // namespace app
