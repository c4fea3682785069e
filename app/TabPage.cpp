/*
 * Gives the tab pages their common measurements, top bar, title and scroll area. The constructor
 * reads the scale and heights from the store, so they must be there before a page is built. A page
 * calls addTopBar() first, because the bar it returns fixes where the title goes and how much room
 * is left below.
 */
#include "app/TabPage.h"

#include <algorithm>

#include "app/MainTab.h"
#include "app/core/AppContext.h"
#include "app/core/SettingsKeys.h"
#include "platform/controls/ScrollView.h"
#include "platform/core/Director.h"
#include "platform/core/Resources.h"
#include "platform/core/StoreValues.h"

namespace app {
namespace {

constexpr platform::Color4B kPageTitleColour{253, 188, 37, 255};
// As large as the titles drawn into the other pages' title pictures.
constexpr float kPageTitleSize = 14;

}  // namespace

TabPage::TabPage(MainTab& tabs) : tabs_(tabs) {
    const VisibleArea area = VisibleArea::of(ctx().director());
    platform::KeyValueStore& st = store();
    frame_.centre = area.centre();
    frame_.width = area.width();
    frame_.s = platform::getFloat(st, keys::kScaleX);
    // Written this way round so that NaN, as well as zero or a negative value, falls back to 1.
    if (!(frame_.s > 0)) frame_.s = 1;
    frame_.topY = platform::getFloat(st, keys::kTopY);
    frame_.height = platform::getFloat(st, keys::kBgHeight);
    frame_.barHeight = platform::getFloat(st, keys::kBtmHeight);
    setContentSize({area.origin.x + area.width(), area.origin.y + area.height()});
    // Loaded here because a page's own constructor runs after this one and already uses frames by
    // name.
    res().addSpriteSheet("plist/Chess-1.plist");
    res().addSpriteSheet("plist/Chess-2.plist");
}

AppContext& TabPage::ctx() const {
    return tabs_.context();
}

platform::Resources& TabPage::res() const {
    return ctx().resources();
}

platform::KeyValueStore& TabPage::store() const {
    return ctx().store();
}

TabPage::TopBar TabPage::addTopBar() {
    const float s = frame_.s;
    platform::Sprite* top = addFrame(*this, res(), "topBg.png", {frame_.centre, s, 1});
    TopBar bar;
    bar.height = top->contentSize().height;
    bar.width = top->contentSize().width;
    bar.scale = s;
    // Puts the bar's upper edge at topY: with topY = 1000, height 100 and s = 0.8, the centre is
    // at 960.
    bar.at = {frame_.centre.x, frame_.topY - bar.height * s * 0.5f};
    top->setPosition(bar.at);
    return bar;
}

platform::Label* TabPage::addTitle(const TopBar& bar, std::string_view text) {
    platform::Label* title =
        addLabel(*this, res(), text, {kPageTitleSize, kPageTitleColour, "fonts/fzc.ttf"},
                 {bar.titleAt(), frame_.s, 2});
    title->setName("title");
    return title;
}

platform::Size TabPage::areaSize(const TopBar& bar) const {
    // Down to the tab bar as it is drawn, scaled like everything else.
    return {frame_.width, frame_.height - (frame_.barHeight + bar.height) * frame_.s};
}

platform::ScrollView* TabPage::addScrollArea(const TopBar& bar, float innerHeight, int z) {
    auto view = platform::ScrollView::create();
    view->setDirection(platform::ScrollDirection::Vertical);
    view->setBounceEnabled(false);
    view->setScrollBarEnabled(false);
    view->setBackGroundColorType(platform::BackgroundType::Solid);
    view->setAnchorPoint({0.5f, 1});
    view->setContentSize(areaSize(bar));
    // Never shorter than the view, so content placed at its top starts under the top bar.
    view->setInnerContainerSize({frame_.width, std::max(innerHeight, areaSize(bar).height)});
    // With the anchor at the top middle, this hangs the view from the bar's lower edge.
    view->setPosition(offset(bar.at, 0, -bar.height * frame_.s * 0.5f));
    return addChild(std::move(view), z);
}

}  // namespace app
