/*
 * Shows the chosen collection's puzzles as a scrolling list and opens the one tapped. init builds
 * an empty list and a blank count; onEnter asks the server for the levels, and the answer fills
 * both once the solves on the device and the server have been merged. Items of the list stand in
 * the order of list_.rows, so an index means the same puzzle in both. Names are drawn late, as
 * rows come near the view. The scroll offset is stored when scrolling ends and when the scene is
 * left, and put back once the rows exist.
 */
#include "endgame/EndLevel.h"

#include <algorithm>

#include "app/core/SceneNames.h"
#include "app/core/SettingsKeys.h"
#include "endgame/Collections.h"
#include "endgame/Progress.h"
#include "net/Answer.h"
#include "platform/controls/Button.h"
#include "platform/controls/ListView.h"
#include "platform/core/Resources.h"
#include "platform/core/StoreValues.h"

namespace endgame {
namespace {

// Dark enough to read on the light panel.
constexpr platform::Color4B kListTitleColour{150, 52, 28, 255};
constexpr platform::Color4B kSolvedCountColour{1, 115, 29, 255};
constexpr platform::Color4B kNameColour{43, 43, 43, 255};
constexpr platform::Color4B kNoticeColour{110, 80, 40, 255};
constexpr platform::Color3B kListColour{249, 246, 208};
constexpr std::string_view kRowPicture = "endDlgItemBg.png";
constexpr std::string_view kSolvedPicture = "endDlgItemYespng.png";
constexpr std::string_view kUnsolvedPicture = "endDlgItemNo.png";
constexpr float kNameSize = 9;
// The name's room on its row: from its left margin to short of the mark.
constexpr float kNameLeft = 0.02f;
constexpr float kNameRoom = 0.84f;
// A row with hints taken: their count stands left of the mark, and the name makes room.
constexpr float kNameRoomBesideHints = 0.66f;
// Right edge of the hint count. The name ends by 0.02 + 0.66 = 0.68, which leaves 0.16 of the row
// for the count.
constexpr float kHintsRight = 0.84f;
constexpr platform::Color4B kHintsColour{150, 96, 20, 255};
constexpr float kMarkX = 0.9f;
// The list inside the panel's inner border, from under the count to above the bottom edge.
constexpr float kListWidth = 0.88f;
constexpr float kListTop = 0.276f;
// From 0.276 above the panel's centre the list runs down to 0.276 - 0.74 = -0.464, just inside the
// bottom edge at -0.5.
constexpr float kListHeight = 0.74f;

}  // namespace

std::unique_ptr<app::SceneBase> EndLevel::createScene(app::AppContext& ctx) {
    return build<EndLevel>(ctx);
}

std::string_view EndLevel::className() const {
    return app::scenes::kEndLevel;
}

void EndLevel::init() {
    platform::Resources& r = res();
    r.addSpriteSheet("plist/Chess-1.plist");
    r.addSpriteSheet("plist/Chess-3.plist");
    const app::VisibleArea area = visible();
    const app::Backdrop bg =
        app::addBackdrop(*this, r, area, "background/mainMenu.png", "background/bigbackground.png");
    const platform::Vec2 c = bg.centre;
    const float s = bg.scale, bw = bg.size.width, bh = bg.size.height;
    setScale(s);

    const platform::Sprite* panel = app::addFrame(*this, r, "endDlgBg.png", {area.centre(), s});
    const platform::Vec2 pc = panel->position();
    const float pw = panel->contentSize().width, ph = panel->contentSize().height;
    app::addLabel(*this, r, store().getString(app::keys::kEndGameName), {12, kListTitleColour},
                  {app::offset(pc, 0, 0.425f * ph * s), s, 1})
        ->setName("title");
    countLabel_ = app::addLabel(*this, r, " ", {10, kSolvedCountColour},
                                {app::offset(pc, 0, 0.32f * ph * s), s, 1});
    countLabel_->setName("count");
    netFailDialog(kRetryTag, kExitTag);

    auto list = platform::ListView::create();
    list->setDirection(platform::ScrollDirection::Vertical);
    list->setBounceEnabled(false);
    list->setScrollBarEnabled(false);
    list->setBackGroundColorType(platform::BackgroundType::Solid);
    list->setBackGroundColor(kListColour);
    // Anchored at its top middle, so the position below sets the top edge and the height extends
    // downwards.
    list->setAnchorPoint({0.5f, 1});
    list->setContentSize({kListWidth * pw * s, kListHeight * ph * s});
    list->setPosition(app::offset(pc, 0, kListTop * ph * s));
    list->setBottomPadding(20);
    list->setName("levels");
    listView_ = addChild(std::move(list), 1);

    auto* menu = addChild(platform::Menu::create(), 2);
    menu->setName("buttons");
    addButton(*menu, "btnback.png", kBackTag, app::offset(c, -0.4f * bw * s, 0.4f * bh * s), s)
        ->setName("back");
    collection_ = chosenCollection(store());
}

void EndLevel::onEnter() {
    SceneBase::onEnter();
    sync_.sendUnsent();
    getPageData();
}

void EndLevel::getPageData() {
    sendOrOfferRetry(api().getMyEndGameList(collection_),
                     [this](const platform::HttpResponse& r) { onHttpRequestCompleted(r); });
}

void EndLevel::onHttpRequestCompleted(const platform::HttpResponse& response) {
    const net::Answer answer = net::Answer::read(response);
    sync_.sendUnsent();  // the server answers again: what it missed meanwhile goes now
    if (!answer.accepted()) {
        showNotice("没有读到本组的关卡");
        return;
    }
    list_ = LevelList::read(answer.root());
    listView_->removeAllItems();
    // Runs before the progress is read for the count below, as it may write the server's solves to
    // the store.
    const std::vector<bool> solved = reconcile();
    // Parsed before the rows are built, because rebuildItemList looks up each puzzle's hints here.
    hints_ = HintCounts::parse(store().getString(app::keys::kEndHints));
    // The flags start at level 1, so a row of level 5 reads solved[4]. A row's level must lie
    // between 1 and list_.places.
    for (std::size_t i = 0; i < list_.rows.size(); ++i)
        rebuildItemList(i, solved[static_cast<std::size_t>(list_.rows[i].level) - 1]);
    const Progress progress = Progress::parse(store().getString(app::keys::kGameStr));
    countLabel_->setString("成功： " + std::to_string(progress.count(collection_)) + "/" +
                           std::to_string(list_.places));
    if (list_.rows.empty()) showNotice("本组还没有关卡");
    if (!list_.problem.empty()) showToast(list_.problem);

    // Once the scene is leaving, a further tap is ignored, so it can't store another puzzle's id
    // during the change.
    listView_->addSelectionListener([this](platform::ListView& list, platform::ListViewEvent e) {
        if (e == platform::ListViewEvent::SelectionEnd && !isLeaving())
            openRow(list.getCurSelectedIndex());
    });
    listView_->addEventListener([this](platform::ScrollView&, platform::ScrollEvent e) {
        if (e == platform::ScrollEvent::Scrolling) labelRowsNearView();
        if (e == platform::ScrollEvent::ScrollingEnded) saveCurrentPosition();
    });
    // Position first, then names: which rows need one depends on where the list stands.
    restorePosition();
    labelRowsNearView();
}

// The server lists puzzle ids while the device stores collection and level; a row carries both id
// and level and so links the two. Example: rows (id 11, level 1), (12, 2), (13, 3), server list
// {11}, level 2 solved on the device. Level 1 is added to the device, id 12 is queued for the
// server and level 3 stays unsolved. Without a server record nothing is exchanged, and the
// device's progress alone sets the flags.
std::vector<bool> EndLevel::reconcile() {
    Progress progress = Progress::parse(store().getString(app::keys::kGameStr));
    if (list_.solvedOnServer) {
        const std::vector<int>& server = *list_.solvedOnServer;
        std::vector<int> missing;
        // Set with |= rather than ||, so that add still runs for rows after the first new solve.
        bool learned = false;
        for (const LevelRow& row : list_.rows) {
            const bool onServer = std::find(server.begin(), server.end(), row.id) != server.end();
            if (onServer)
                learned |= progress.add(collection_, row.level);
            else if (progress.solved(collection_, row.level))
                missing.push_back(row.id);
        }
        if (learned) store().setString(app::keys::kGameStr, progress.text());
        if (!missing.empty()) sync_.queueForServer(missing);
    }
    return progress.rowFlags(collection_, static_cast<std::size_t>(list_.places));
}

// One row: its picture, the name, the solved mark (named "feather", tagged with the puzzle's
// id), the hints taken on it beside the mark ("hints", when there were any) and a clear button
// over the whole row, so that all of it answers a touch. The name is drawn once the row comes
// near the view.
void EndLevel::rebuildItemList(std::size_t index, bool solved) {
    platform::Resources& r = res();
    auto row = platform::Layout::create();
    platform::Sprite* picture = app::addFrame(*row, r, kRowPicture, {{0, 0}, 1});
    const platform::Size item = picture->contentSize();
    // Rows fill the list's width.
    if (item.width > 0) rowScale_ = listView_->contentSize().width / item.width;
    // The row is sized in scaled units and not scaled itself, so each child gets s on its own. A
    // list 300 wide and a picture 400 wide give 0.75; a picture without width keeps the earlier
    // scale, 1 at first.
    const float s = rowScale_;
    const platform::Size size{item.width * s, item.height * s};
    row->setContentSize(size);
    picture->setScale(s);
    picture->setPosition({size.width / 2, size.height / 2});
    platform::Sprite* mark = app::addFrame(*row, r, solved ? kSolvedPicture : kUnsolvedPicture,
                                           {{kMarkX * size.width, size.height / 2}, s, 1});
    mark->setName("feather");
    mark->setTag(list_.rows[index].id);
    // A count of 0 adds no label, and labelRowsNearView takes its absence as room for a wider
    // name.
    if (const int hints = hints_.count(collection_, list_.rows[index].level); hints > 0)
        app::addLabel(*row, r, "提示" + std::to_string(hints) + "次", {kNameSize, kHintsColour},
                      {{kHintsRight * size.width, size.height / 2}, s, 1, {1, 0.5f}})
            ->setName("hints");
    auto button = platform::Button::create();
    button->setScale9Enabled(true);
    button->setContentSize(size);
    button->setPosition({size.width / 2, size.height / 2});
    button->setName("open");
    row->addChild(std::move(button), 2);
    row->setName("row" + std::to_string(list_.rows[index].level));
    listView_->pushBackCustomItem(std::move(row));
}

// Runs after the rows are built and again on each scroll step. A row that already has a child
// called "name" is passed over, so repeated calls add no second label.
void EndLevel::labelRowsNearView() {
    if (listView_->itemCount() == 0) return;
    listView_->refreshView();
    // Rows within a view's height of what shows get their name; drawing a text is what costs.
    const float viewH = listView_->contentSize().height;
    // Example: a view 400 high with its bottom at 100 spans 100 to 500; widened by one height each
    // way it gives -300 to 900. A row from 910 to 950 waits for a later call.
    const float bottom = listView_->convertToWorldSpace({0, 0}).y - viewH;
    const float top = listView_->convertToWorldSpace({0, viewH}).y + viewH;
    for (std::size_t i = 0; i < listView_->itemCount() && i < list_.rows.size(); ++i) {
        platform::Node* row = listView_->getItem(i);
        if (row->getChildByName("name") != nullptr) continue;
        const float rowBottom = row->convertToWorldSpace({0, 0}).y;
        const float rowTop = row->convertToWorldSpace({0, row->contentSize().height}).y;
        if (rowTop < bottom || rowBottom > top) continue;
        const platform::Size size = row->contentSize();
        platform::Label* name =
            app::addLabel(*row, res(), rowText(list_.rows[i]), {kNameSize, kNameColour},
                          {{kNameLeft * size.width, size.height / 2}, rowScale_, 1, {0, 0.5f}});
        name->setName("name");
        // A long name is drawn smaller rather than running under the mark.
        const bool hints = row->getChildByName("hints") != nullptr;
        const float room = (hints ? kNameRoomBesideHints : kNameRoom) * size.width;
        const float width = name->contentSize().width * rowScale_;
        // Example: in a row 300 wide without hints the room is 252, so a name drawn 280 wide
        // shrinks by 252 / 280 = 0.9 on top of rowScale_.
        if (width > room) name->setScale(rowScale_ * room / width);
    }
}

void EndLevel::showNotice(std::string_view text) {
    if (platform::Node* old = listView_->getChildByName("notice")) listView_->removeChild(old);
    const platform::Size size = listView_->contentSize();
    app::addLabel(*listView_, res(), text, {9, kNoticeColour},
                  {{size.width / 2, size.height * 0.8f}, scale(), 5})
        ->setName("notice");
}

float EndLevel::getMyPos() const {
    if (collection_ < kFirstCollection || collection_ > kLastCollection) return kFreshOffset;
    const std::string key = std::string(app::keys::kEndPosYPrefix) + std::to_string(collection_);
    // An unset key is told apart by its empty text, so a stored 0 still counts as a position.
    if (store().getString(key).empty()) return kFreshOffset;
    return platform::getFloat(store(), key);
}

void EndLevel::setMyPos(float offset) {
    if (collection_ < kFirstCollection || collection_ > kLastCollection) return;
    platform::setFloat(
        store(), std::string(app::keys::kEndPosYPrefix) + std::to_string(collection_), offset);
}

void EndLevel::restorePosition() {
    listView_->jumpToTop();
    // The list is at its top by now, which is where kFreshOffset leaves it. The exact comparison
    // works because getMyPos returns that same constant.
    const float p = getMyPos();
    // An offset of a longer list of earlier days is kept inside this list's range.
    if (p != kFreshOffset) listView_->setInnerContainerPosition({0, p});
}

void EndLevel::saveCurrentPosition() {
    // With no rows the offset says nothing, so leaving before the answer came keeps the stored
    // one.
    if (listView_->itemCount() == 0) return;
    setMyPos(listView_->innerContainerPosition().y);
}

void EndLevel::openRow(long index) {
    if (index < 0 || static_cast<std::size_t>(index) >= list_.rows.size()) return;
    platform::setInt(store(), app::keys::kEndGameId,
                     list_.rows[static_cast<std::size_t>(index)].id);
    leaveTo(app::scenes::kEndGame);
}

void EndLevel::buttonCallBack(platform::MenuItem& sender) {
    if (sender.tag() == kBackTag) onBack();
}

void EndLevel::onBack() {
    leaveTo(app::scenes::kEndMenu);
}

void EndLevel::leaveTo(std::string_view scene) {
    // Saved here as well as at the end of a scroll, so leaving in mid-scroll keeps the latest
    // offset.
    saveCurrentPosition();
    go(scene);
}

}  // namespace endgame
