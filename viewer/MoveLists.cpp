/*
 * Keeps two lists in step with a RecordCursor while doing as little work as it can. Changes only
 * lower trunkMade_ or clear variationsMade_, and syncTrunk() and syncVariations() make the
 * outdated rows again, at once if the panel is open or else when setOpen() opens it. Trunk rows
 * start without text, which labelTrunkNearView() adds after a jump or during scrolling; variation
 * rows get theirs straight away. The highlighted indexes are kept up to date even while the panel
 * is closed, so opening it lights the right rows.
 */
#include "viewer/MoveLists.h"

#include "app/core/Layout.h"
#include "platform/controls/Button.h"
#include "platform/controls/ListView.h"
#include "platform/core/Label.h"
#include "platform/core/Resources.h"
#include "viewer/RecordCursor.h"
#include "viewer/ViewerStyle.h"

namespace viewer {
namespace {

constexpr const char* kListsFrame = "itemPanelBg.png";
constexpr const char* kRowFrame = "itmSelected.png";
// Dark ink on the light list, white on the dark highlight; a refused move in red.
constexpr platform::Color4B kRowText{52, 40, 28, 255};
constexpr platform::Color4B kHighlightText{255, 255, 255, 255};
constexpr platform::Color4B kRefusedText{190, 20, 20, 255};
constexpr float kRowFontSize = 7;

platform::Size frameSize(platform::Resources& res, const char* frame) {
    const auto sprite = platform::Sprite::createWithSpriteFrameName(res, frame);
    // If the frame cannot be found, a size of 100 by 22 stands in, so rows and panel still have an
    // area.
    return sprite ? sprite->contentSize() : platform::Size{100, 22};
}

std::unique_ptr<platform::ListView> makeList(platform::Size size, platform::Vec2 anchor,
                                             platform::Vec2 at) {
    auto list = platform::ListView::create();
    list->setAnchorPoint(anchor);
    list->setPosition(at);
    list->setContentSize(size);
    list->setBounceEnabled(false);
    list->setScrollBarEnabled(false);
    list->setBackGroundColorType(platform::BackgroundType::Solid);
    list->setBackGroundColor(style::kListColour);
    list->setGravity(platform::ListGravity::Left);
    return list;
}

}  // namespace

std::unique_ptr<MoveLists> MoveLists::create(platform::Resources& res, platform::Vec2 rightCentre,
                                             float s) {
    std::unique_ptr<MoveLists> lists(new MoveLists(res, s));
    lists->setName("lists");
    lists->build(rightCentre);
    lists->setVisible(false);
    return lists;
}

void MoveLists::build(platform::Vec2 rightCentre) {
    const platform::Size panel = frameSize(res_, kListsFrame);
    const float w = panel.width * s_, h = panel.height * s_;
    setPosition(rightCentre);
    app::addFrame(*this, res_, kListsFrame, {{0, 0}, s_, 0, {1, 0.5f}});
    // This node sits at the middle of the panel's right edge, so children lie at negative x. With
    // h at 400 the panel runs from 200 down to -200, the trunk from 176 to -56 and the variations
    // from -84 to -196.
    auto trunk = makeList({w, 0.58f * h}, {0, 1}, {-w, 0.44f * h});
    // Room below the last row, so the row on show can stand in the middle to the end.
    trunk->setBottomPadding(0.29f * h);
    trunk->setName("trunk");
    trunk_ = addChild(std::move(trunk), 1);
    auto variations = makeList({w, 0.28f * h}, {0.5f, 1}, {-0.5f * w, -0.21f * h});
    variations->setName("variations");
    variations_ = addChild(std::move(variations), 1);

    // Scrolling by hand brings rows without text towards the view, so each scroll step labels
    // those that have come near.
    trunk_->addEventListener([this](platform::ScrollView&, platform::ScrollEvent e) {
        if (e == platform::ScrollEvent::Scrolling) labelTrunkNearView();
    });
    trunk_->addSelectionListener([this](platform::ListView& list, platform::ListViewEvent e) {
        const long row = list.getCurSelectedIndex();
        if (e == platform::ListViewEvent::SelectionEnd && row >= 0 && onTrunkRow_)
            onTrunkRow_(static_cast<std::size_t>(row));
    });
    variations_->addSelectionListener([this](platform::ListView& list, platform::ListViewEvent e) {
        const long row = list.getCurSelectedIndex();
        if (e == platform::ListViewEvent::SelectionEnd && row >= 0 && onVariationRow_)
            onVariationRow_(static_cast<std::size_t>(row));
    });
}

void MoveLists::setHandlers(RowHandler trunkRow, RowHandler variationRow) {
    onTrunkRow_ = std::move(trunkRow);
    onVariationRow_ = std::move(variationRow);
}

// The cursor is not owned and is read again on later scrolls and syncs, so it must stay alive
// until another one, or null, is set. Both highlights go back to row 0 until showPosition() and
// variationsChanged() move them.
void MoveLists::setCursor(const RecordCursor* cursor) {
    cursor_ = cursor;
    trunkMade_ = 0;
    trunkHighlight_ = 0;
    variationsMade_ = false;
    chosenHighlight_ = 0;
    trunk_->removeAllItems();
    variations_->removeAllItems();
    if (isOpen()) {
        syncTrunk();
        syncVariations();
    }
}

std::unique_ptr<platform::Node> MoveLists::makeRow(std::string_view text, bool highlighted,
                                                   bool refused) const {
    const platform::Size frame = frameSize(res_, kRowFrame);
    const platform::Size size{frame.width * s_, frame.height * s_};
    auto row = platform::Layout::create(size);
    platform::Sprite* bg =
        app::addFrame(*row, res_, kRowFrame, {{size.width / 2, size.height / 2}, s_});
    bg->setName("itemBg");
    bg->setVisible(highlighted);
    // Trunk rows arrive here with empty text and get no label child; its absence is how
    // labelTrunkNearView() knows that a row still needs one.
    if (!text.empty()) addText(*row, text, highlighted, refused);
    auto button = platform::Button::create();
    button->setScale9Enabled(true);
    button->setContentSize(size);
    button->setPosition(size.width / 2, size.height / 2);
    row->addChild(std::move(button), 2);
    return row;
}

void MoveLists::addText(platform::Node& row, std::string_view text, bool highlighted,
                        bool refused) const {
    const platform::Size size = row.contentSize();
    platform::Label* label =
        app::addLabel(row, res_, text, {kRowFontSize, refused ? kRefusedText : kRowText},
                      {{0.1f * size.width, size.height / 2}, s_, 1, {0, 0.5f}});
    label->setName("text");
    // The highlight colour wins over the refused one, as red would be hard to read on the dark
    // row.
    if (highlighted) label->setTextColor(kHighlightText);
}

void MoveLists::labelTrunkNearView() {
    if (cursor_ == nullptr || !isOpen()) return;
    // The rows' world positions are read below, so the view has to be up to date after rows were
    // added or the list jumped.
    trunk_->refreshView();
    // Rows within a view's height of what shows get their text; drawing a text is what costs.
    const float viewH = trunk_->contentSize().height;
    // The band reaches one view height past each edge. For a view 232 high with its bottom at 100,
    // it runs from -132 to 564.
    const float bottom = trunk_->convertToWorldSpace({0, 0}).y - viewH;
    const float top = trunk_->convertToWorldSpace({0, viewH}).y + viewH;
    for (std::size_t i = 0; i < trunk_->itemCount(); ++i) {
        platform::Node* row = trunk_->getItem(i);
        if (row->getChildByName("text") != nullptr) continue;
        const float rowBottom = row->convertToWorldSpace({0, 0}).y;
        const float rowTop = row->convertToWorldSpace({0, row->contentSize().height}).y;
        // Only rows wholly outside the band are skipped; one that touches its edge gets its text.
        if (rowTop < bottom || rowBottom > top) continue;
        addText(*row, cursor_->rowText(i), i == trunkHighlight_, cursor_->refusedRow() == i);
    }
}

void MoveLists::highlight(platform::ListView& list, std::size_t row, bool on) const {
    platform::Node* item = list.getItem(row);
    if (item == nullptr) return;
    if (platform::Node* bg = item->getChildByName("itemBg")) bg->setVisible(on);
    if (auto* text = dynamic_cast<platform::Label*>(item->getChildByName("text"))) {
        // Refused rows belong to the trunk alone, so the same index in the variation list must not
        // turn red. When a refused trunk row loses its highlight, it goes back to red.
        const bool refused = &list == trunk_ && cursor_ && cursor_->refusedRow() == row;
        text->setTextColor(on ? kHighlightText : refused ? kRefusedText : kRowText);
    }
}

void MoveLists::syncTrunk() {
    if (cursor_ == nullptr) return;
    const std::size_t rows = cursor_->rowCount();
    while (trunk_->itemCount() > trunkMade_) trunk_->removeLastItem();
    for (std::size_t i = trunkMade_; i < rows; ++i) {
        // The refused flag can be false here because it affects only the text, and
        // labelTrunkNearView() passes the real value when it adds that.
        trunk_->pushBackCustomItem(makeRow({}, i == trunkHighlight_, false));
    }
    trunkMade_ = rows;
    // Rows kept from before were made with an older highlight, so the current one is lit
    // explicitly.
    highlight(*trunk_, trunkHighlight_, true);
    // The jump comes before labelling, so that text is made for the rows around the new place and
    // not the old one.
    trunk_->jumpToItem(trunkHighlight_, {0.5f, 0.5f}, {0.5f, 0.5f});
    labelTrunkNearView();
}

void MoveLists::syncVariations() {
    if (cursor_ == nullptr || variationsMade_) return;
    variations_->removeAllItems();
    for (std::size_t i = 0; i < cursor_->variationCount(); ++i) {
        variations_->pushBackCustomItem(
            makeRow(cursor_->variationText(i), i == chosenHighlight_, false));
    }
    variationsMade_ = true;
}

void MoveLists::setOpen(bool open) {
    setVisible(open);
    if (open) {
        syncTrunk();
        syncVariations();
    }
}

void MoveLists::trunkChangedFrom(std::size_t row) {
    // The minimum keeps the earliest change when several come while the panel is closed: with 40
    // rows made, changes from 25 and then 30 leave 25, so rows 0 to 24 survive with their text.
    trunkMade_ = std::min(trunkMade_, row);
    if (isOpen()) syncTrunk();
}

void MoveLists::showPosition(std::size_t row) {
    if (row != trunkHighlight_) {
        // Done even when closed, because rows made earlier are kept and would otherwise reopen
        // with two highlights.
        highlight(*trunk_, trunkHighlight_, false);
        trunkHighlight_ = row;
    }
    if (isOpen()) {
        highlight(*trunk_, row, true);
        trunk_->jumpToItem(row, {0.5f, 0.5f}, {0.5f, 0.5f});
        labelTrunkNearView();
    }
}

void MoveLists::variationsChanged() {
    variationsMade_ = false;
    // Read before the rows are made, since syncVariations() lights the row at this index.
    chosenHighlight_ = cursor_ != nullptr ? cursor_->chosenVariation() : 0;
    if (isOpen()) syncVariations();
}

void MoveLists::showChosenVariation(std::size_t index) {
    // Off comes before on, so choosing the same index again leaves it lit.
    highlight(*variations_, chosenHighlight_, false);
    chosenHighlight_ = index;
    highlight(*variations_, index, true);
}

}  // namespace viewer
