#include "app/MainTab.h"

#include <algorithm>
#include <vector>

#include "app/ActionPages.h"
#include "app/PopCreateDlg.h"
#include "app/Tab1.h"
#include "app/Tab4.h"
#include "app/Tab5.h"
#include "app/core/SceneNames.h"
#include "app/core/SettingsKeys.h"
#include "platform/controls/RadioButton.h"
#include "platform/core/Layers.h"
#include "platform/core/Resources.h"
#include "platform/core/StoreValues.h"

namespace app {
namespace {

constexpr const char* kTabsCountdownStart = "10";

}  // namespace

std::unique_ptr<SceneBase> MainTab::createScene(AppContext& ctx) {
    return build<MainTab>(ctx);
}

std::string_view MainTab::className() const {
    return scenes::kMainTab;
}

void MainTab::init() {
    platform::KeyValueStore& st = store();
    st.setString(keys::kIsMain, "1");
    platform::Resources& r = res();
    r.addSpriteSheet("plist/Chess-1.plist");
    const VisibleArea area = visible();
    const platform::Vec2 c = area.centre();
    // The page area is the whole visible height: the background is scaled across the width
    // like every full-screen picture and stretched to the screen's height, so on a phone
    // taller than the picture the tab bar still sits on the bottom edge and the top bar on
    // the top one, and the lists get the whole screen between them. Its width gives the
    // scene scale, which is the stored one unless the window changed size since.
    platform::Sprite* bg = addFile(*this, r, "background/bgBlack.png", {c, 1, 0});
    const float s = widthScale(area, *bg);
    setScale(s);
    platform::setFloat(st, keys::kScaleX, s);
    const float bgH = bg->contentSize().height;
    const float pageH = area.height();
    bg->setScale(s, bgH > 0 ? pageH / bgH : s);
    addFile(*this, r, "background/bigBgA.png", {c, s, -1});
    current_ = std::clamp(platform::getInt(st, keys::kCurLayerPos), 0, kTabCount - 1);

    const float top = c.y + pageH * 0.5f, bottom = c.y - pageH * 0.5f;
    platform::setFloat(st, keys::kTopY, top);
    platform::setFloat(st, keys::kBgHeight, pageH);
    addTabBar(c, s, bottom);

    std::vector<std::unique_ptr<platform::Node>> pages;
    pages.push_back(std::make_unique<Tab1>(*this));
    pages.push_back(std::make_unique<Tab2>(*this));
    pages.push_back(std::make_unique<Tab3>(*this));
    pages.push_back(std::make_unique<Tab4>(*this));
    pages.push_back(std::make_unique<Tab5>(*this));
    pages_ = addChild(platform::LayerMultiplex::create(std::move(pages)), current_);
    pages_->switchTo(static_cast<std::size_t>(current_));

    if (st.getString(keys::kCountdown).empty()) st.setString(keys::kCountdown, kTabsCountdownStart);
    countdown_ = platform::getFloat(st, keys::kCountdown);
}

void MainTab::addTabBar(platform::Vec2 c, float s, float bottom) {
    platform::Resources& r = res();
    platform::Sprite* bar = addFrame(*this, r, "tab_bg.png", {c, s, kBarZ});
    const float tH = bar->contentSize().height;
    bar->setPosition(c.x, bottom + tH * s * 0.5f);
    platform::setFloat(store(), keys::kBtmHeight, tH);

    tabs_ = addChild(platform::RadioButtonGroup::create());
    const VisibleArea area = visible();
    for (int n = 1; n <= kTabCount; ++n) {
        const std::string stem = "tab" + std::to_string(n);
        auto button = platform::RadioButton::create(r, stem + "_n.png", stem + "_a.png",
                                                    platform::PictureSource::SheetFrame);
        button->setZoomScale(0);
        button->setScale(s);
        button->setPosition(c.x + area.width() * 0.2f * static_cast<float>(n - 3),
                            bottom + tH * s * 0.55f);
        button->setTag(kFirstTabTag + n - 1);
        button->setName("tab" + std::to_string(n));
        button->addEventListener(
            [this](platform::RadioButton& sender, platform::RadioButtonEvent event) {
                onChangedRadioButtonBoomBgSelect(sender, event);
            });
        platform::RadioButton* added = addChild(std::move(button), kTabButtonZ);
        tabs_->addRadioButton(added);
        buttons_[static_cast<std::size_t>(n - 1)] = added;
    }
    tabs_->setSelectedButton(current_);  // no event: nothing is acted on at build time
}

void MainTab::onChangedRadioButtonBoomBgSelect(platform::RadioButton& button,
                                               platform::RadioButtonEvent event) {
    if (event != platform::RadioButtonEvent::Selected || isLeaving()) return;
    const int tag = button.tag();
    const int tab = tag - kFirstTabTag;
    if (tab < 0 || tab >= kTabCount) return;
    if (tab != current_) {
        pages_->switchTo(static_cast<std::size_t>(tab));
        current_ = tab;
        store().setString(keys::kCurLayerPos, std::to_string(current_));
    }
    if (tag == kRateTabTag) {
        ctx().wx().marketComment();
    } else if (tag == kShareTabTag) {
        openShareDialog();
    }
}

void MainTab::openShareDialog() {
    addChild(PopCreateDlg::create(ctx(), PopCreateDlg::kShare, 0), kDialogZ)
        ->setName("sharedialog");
}

void MainTab::onBack() {
    // A cancelled account leaves for the login scene; the back key only gets there sooner.
    go(store().getString(keys::kLogout) == "1" ? scenes::kLogin : scenes::kMainMenu);
}

}  // namespace app
