/*
 * Builds a shaded, screen-wide layer with a scrolling list in its top-right corner, and runs the
 * stored action of the row that is picked. The list's rows, pictures_ and actions_ grow together
 * in addRow(), so one index serves all three. Picking a row does not close the panel by itself;
 * the action has to call hide() if it should. A touch that gets past the list to the shade hides
 * the panel and then tells the owner.
 */
#include "viewer/MorePanel.h"

#include "platform/controls/Button.h"
#include "platform/controls/ListView.h"
#include "platform/core/Resources.h"
#include "platform/core/Sprite.h"
#include "viewer/ViewerStyle.h"

namespace viewer {
namespace {

constexpr const char* kMoreFrame = "morePanel.png";

}  // namespace

std::unique_ptr<MorePanel> MorePanel::create(platform::Resources& res, const app::VisibleArea& area,
                                             platform::Vec2 topRight, float s) {
    std::unique_ptr<MorePanel> panel(new MorePanel(res, s));
    panel->setName("more");
    panel->build(area, topRight);
    panel->setVisible(false);
    return panel;
}

void MorePanel::build(const app::VisibleArea& area, platform::Vec2 topRight) {
    // As large as the screen it covers, so that it counts as shown where it shows.
    setAnchorPoint({0, 0});
    setContentSize({area.origin.x + area.width(), area.origin.y + area.height()});
    platform::Node& shade = *addChild(app::modalLayer(area, style::kShade));
    // The shade takes every touch that reaches it; one outside the list closes the panel.
    platform::TouchListener closer;
    closer.onBegan = [this](const platform::Touch&) {
        // Answering false while hidden leaves the touch unclaimed, so the closed panel does not
        // block what lies beneath.
        if (!isShown()) return false;
        // Hidden before the callback runs, so a handler that asks isShown() already gets false.
        hide();
        if (onClose_) onClose_();
        return true;
    };
    closer.swallowTouches = true;
    shade.addTouchListener(std::move(closer));

    const platform::Sprite* bg = app::addFrame(shade, res_, kMoreFrame, {topRight, s_, 1, {1, 1}});
    const platform::Size size{bg->contentSize().width * s_, bg->contentSize().height * s_};
    auto list = platform::ListView::create();
    list->setAnchorPoint({1, 1});
    // The list is inset in its background: at a height of 500 it starts 20 below the top and is
    // 470 tall, which leaves 10 at the bottom.
    list->setPosition(topRight.x, topRight.y - 0.04f * size.height);
    list->setContentSize({size.width, 0.94f * size.height});
    list->setBounceEnabled(false);
    list->setScrollBarEnabled(false);
    list->setBackGroundColorType(platform::BackgroundType::Solid);
    list->setBackGroundColor(style::kListColour);
    list->setName("rows");
    list->addSelectionListener([this](platform::ListView& l, platform::ListViewEvent e) {
        const long row = l.getCurSelectedIndex();
        // The sign is tested before the cast, since a negative index would become a huge
        // std::size_t.
        if (e == platform::ListViewEvent::SelectionEnd && row >= 0)
            select(static_cast<std::size_t>(row));
    });
    list_ = shade.addChild(std::move(list), 2);
}

std::size_t MorePanel::addRow(std::string_view picture, Action action) {
    auto sprite = platform::Sprite::createWithSpriteFrameName(res_, picture);
    // A missing picture still gets a sprite, so the row exists and later indexes stay in step.
    if (!sprite) sprite = std::make_unique<platform::Sprite>();
    const platform::Size size{sprite->contentSize().width * s_, sprite->contentSize().height * s_};
    auto row = platform::Layout::create(size);
    sprite->setScale(s_);
    sprite->setPosition(size.width / 2, size.height / 2);
    sprite->setName("picture");
    // The row owns the sprite; only a plain pointer is kept for setPicture(), so rows must not be
    // removed from the list without dropping their entries here.
    pictures_.push_back(row->addChild(std::move(sprite)));
    auto button = platform::Button::create();
    button->setScale9Enabled(true);
    button->setContentSize(size);
    button->setPosition(size.width / 2, size.height / 2);
    row->addChild(std::move(button), 1);
    // Named before the action is stored, so the first row is "row0", matching the index returned
    // below.
    row->setName("row" + std::to_string(actions_.size()));
    list_->pushBackCustomItem(std::move(row));
    actions_.push_back(std::move(action));
    return actions_.size() - 1;
}

void MorePanel::setPicture(std::size_t row, std::string_view picture) {
    if (row < pictures_.size()) pictures_[row]->setSpriteFrame(res_, picture);
}

void MorePanel::show() {
    list_->jumpToTop();
    setVisible(true);
}

void MorePanel::hide() {
    setVisible(false);
}

void MorePanel::select(std::size_t row) {
    if (!isShown() || row >= actions_.size()) return;
    // The action may replace the panel's scene; keep it alive while it runs.
    const Action action = actions_[row];
    if (action) action();
}

}  // namespace viewer
