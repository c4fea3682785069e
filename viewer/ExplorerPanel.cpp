/*
 * Shows an opening explorer's result in a panel that grows leftwards from its right edge: a
 * summary line over a list of moves with their result shares, or a message when there are no moves
 * to list. build() has to run first, since it creates the nodes and records the width that
 * makeRow() sizes rows by. After that showState() compares the explorer with what is on show,
 * empties the list and either fills it again or sets a message. A selected row leaves through
 * onRow_ as its index.
 */
#include "viewer/ExplorerPanel.h"

#include "app/core/Layout.h"
#include "platform/controls/Button.h"
#include "platform/controls/ListView.h"
#include "platform/core/Label.h"
#include "platform/core/Layers.h"
#include "platform/core/Resources.h"
#include "platform/core/Sprite.h"
#include "viewer/ViewerStyle.h"

namespace viewer {
namespace {

constexpr const char* kPanelFrame = "explorerPanel.png";
constexpr platform::Color4B kInk{52, 40, 28, 255};
constexpr platform::Color4B kSoftInk{92, 80, 64, 255};
constexpr platform::Color4B kRedShare{200, 36, 30, 255};
constexpr platform::Color4B kDrawShare{150, 150, 140, 255};
constexpr platform::Color4B kBlackShare{34, 30, 28, 255};
constexpr platform::Color4B kRule{120, 100, 70, 90};
constexpr float kMoveFontSize = 7;
constexpr float kShareFontSize = 6;
// A row's height in units of the panel's width (before the scene scale).
constexpr float kRowShape = 0.34f;

// These say that the query is running, that no master game reached the position, and that the
// opening book cannot be queried for now.
constexpr const char* kWaiting = "正在查询开局库…";
constexpr const char* kNoGames = "没有大师对局走到这个局面";
constexpr const char* kFailed = "开局库暂时无法查询";

}  // namespace

std::unique_ptr<ExplorerPanel> ExplorerPanel::create(platform::Resources& res,
                                                     platform::Vec2 rightCentre, float s) {
    std::unique_ptr<ExplorerPanel> panel(new ExplorerPanel(res, s));
    panel->setName("explorer");
    panel->build(rightCentre);
    panel->setVisible(false);
    return panel;
}

void ExplorerPanel::build(platform::Vec2 rightCentre) {
    setPosition(rightCentre);
    // The anchor is the frame's right centre, so inside the panel x runs from -w to 0 and y from
    // -h / 2 to h / 2.
    const platform::Sprite* bg =
        app::addFrame(*this, res_, kPanelFrame, {{0, 0}, s_, 0, {1, 0.5f}});
    const float w = bg->contentSize().width * s_;
    const float h = bg->contentSize().height * s_;
    width_ = w;
    summary_ = app::addLabel(*this, res_, " ", {kShareFontSize, kInk},
                             {{-w / 2, 0.405f * h}, s_, 1, {0.5f, 0.5f}});
    summary_->setName("summary");

    auto list = platform::ListView::create();
    list->setAnchorPoint({0, 1});
    // With a top left anchor the list reaches from 0.375h down to -0.48h, under the summary at
    // 0.405h and just above the frame's bottom at -0.5h.
    list->setPosition(-w, 0.375f * h);
    list->setContentSize({w, 0.855f * h});
    list->setBounceEnabled(false);
    list->setScrollBarEnabled(false);
    list->setBackGroundColorType(platform::BackgroundType::Solid);
    list->setBackGroundColor(style::kListColour);
    list->setGravity(platform::ListGravity::Left);
    list->setName("moves");
    list->addSelectionListener([this](platform::ListView& l, platform::ListViewEvent e) {
        const long row = l.getCurSelectedIndex();
        // Acts when a selection ends, not when it starts. A negative index is dropped because the
        // cast would turn it into a huge row number. Rows are added in the explorer's order, so
        // the index also fits its rows().
        if (e == platform::ListViewEvent::SelectionEnd && row >= 0 && onRow_)
            onRow_(static_cast<std::size_t>(row));
    });
    list_ = addChild(std::move(list), 1);

    // The wrap width is divided by the scale because setScale() multiplies it again, which leaves
    // 0.8w on screen.
    auto message = platform::Label::createWithSystemFont(
        res_, " ", "", kMoveFontSize, 0.8f * w / s_, platform::TextAlignment::Center);
    message->setTextColor(kSoftInk);
    message->setScale(s_);
    message->setPosition(-w / 2, 0.2f * h);
    message->setName("message");
    message_ = addChild(std::move(message), 2);
}

std::unique_ptr<platform::Node> ExplorerPanel::makeRow(const ExplorerRow& r) const {
    const float w = width_;
    const float h = kRowShape * w;
    auto row = platform::Layout::create({w, h});
    const float left = 0.08f * w;
    const float right = 0.92f * w;
    app::addLabel(*row, res_, r.moveText, {kMoveFontSize, kInk},
                  {{left, 0.72f * h}, s_, 1, {0, 0.5f}})
        ->setName("move");
    app::addLabel(*row, res_, r.countText, {kMoveFontSize, kInk},
                  {{right, 0.72f * h}, s_, 1, {1, 0.5f}})
        ->setName("count");
    app::addLabel(*row, res_, r.shareText, {kShareFontSize, kSoftInk},
                  {{left, 0.42f * h}, s_, 1, {0, 0.5f}})
        ->setName("share");
    // The shares as one bar: red wins, draws, black wins, left to right.
    const float barW = right - left;
    const float barH = 0.1f * h;
    // Each part starts where the one before ended, so shares that add up to 1 fill the bar
    // exactly. With w = 100 the bar is 84 wide, and shares of 0.5, 0.3 and 0.2 start at 8, 50 and
    // 75.2 and end at 92.
    float x = left;
    const std::pair<float, platform::Color4B> parts[] = {
        {r.red, kRedShare}, {r.draw, kDrawShare}, {r.black, kBlackShare}};
    for (const auto& [share, colour] : parts) {
        const float partW = share * barW;
        // An outcome with no share gets no node and leaves x where it is.
        if (partW <= 0) continue;
        auto part = platform::LayerColor::create(colour, {partW, barH});
        part->setPosition(x, 0.16f * h);
        row->addChild(std::move(part), 1);
        x += partW;
    }
    auto rule = platform::LayerColor::create(kRule, {right - left, 1});
    rule->setPosition(left, 0);
    row->addChild(std::move(rule), 1);
    // The button covers the whole row and lies above the texts and the bar, so the row's full area
    // takes the touch.
    auto button = platform::Button::create();
    button->setScale9Enabled(true);
    button->setContentSize({w, h});
    button->setPosition(w / 2, h / 2);
    row->addChild(std::move(button), 2);
    return row;
}

void ExplorerPanel::setMessage(std::string_view text) {
    // An empty text hides the label and leaves a blank in it, so the previous message does not
    // linger.
    message_->setString(text.empty() ? std::string_view(" ") : text);
    message_->setVisible(!text.empty());
}

void ExplorerPanel::showState(const OpeningExplorer& explorer) {
    const OpeningExplorer::State state = explorer.state();
    const std::vector<ExplorerRow>* rows = &explorer.rows();
    // Rows are compared by address, not by content: the list is rebuilt when the state changes or
    // the explorer hands out another vector. Repeated calls with the same result therefore keep
    // the list's scroll position.
    if (state == shownState_ && rows == shownRows_) return;
    shownState_ = state;
    shownRows_ = rows;
    // Done before the switch, so the states without moves show their message over an empty list.
    list_->removeAllItems();
    using State = OpeningExplorer::State;
    switch (state) {
        case State::Shown:
            setMessage({});
            summary_->setString("大师对局 " + std::to_string(explorer.games()) + "局");
            for (const ExplorerRow& row : *rows) list_->pushBackCustomItem(makeRow(row));
            list_->jumpToTop();
            break;
        case State::NoGames:
            setMessage(kNoGames);
            summary_->setString("大师对局 0局");
            break;
        case State::Failed:
            setMessage(kFailed);
            summary_->setString(" ");
            break;
        // Idle looks the same as Waiting, so a panel opened before a query has started already
        // shows the waiting text.
        case State::Waiting:
        case State::Idle:
            setMessage(kWaiting);
            summary_->setString(" ");
            break;
    }
}

}  // namespace viewer
