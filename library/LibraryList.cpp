#include "library/LibraryList.h"

#include <algorithm>
#include <cmath>

#include "app/core/NetFailDialog.h"
#include "app/core/SettingsKeys.h"
#include "platform/controls/Button.h"
#include "platform/controls/ListView.h"
#include "platform/controls/Utf8.h"
#include "platform/core/Label.h"
#include "platform/core/Resources.h"
#include "platform/core/StoreValues.h"
#include "platform/http/HttpClient.h"

namespace library {
namespace {

constexpr platform::Color3B kListColour{186, 210, 186};
constexpr float kBottomPadding = 20;
// Rows are built this many view heights above and below the view, so a fling finds them
// ready, and dropped beyond twice that.
constexpr float kBuildReach = 1.0f;
constexpr float kKeepReach = 2.0f;
constexpr int kRowsAheadPerFrame = 2;
constexpr float kShrinkLimit = 0.8f;
constexpr std::string_view kEllipsis = "…";
constexpr platform::Color4B kNoticeColour{60, 72, 60, 255};

// What a row shows, a child of its button while the row is near the view.
constexpr std::string_view kContentName = "content";

}  // namespace

LibraryList::LibraryList(app::AppContext& ctx, std::string_view scrollKey)
    : SceneBase(ctx), scrollKey_(scrollKey) {}

void LibraryList::init() {
    store().setString(app::keys::kIsMain, "0");
    const app::VisibleArea area = visible();
    const platform::Vec2 c = area.centre();
    s_ = scale();
    platform::Resources& r = res();
    if (usesButtonSheet()) r.addSpriteSheet("plist/ninebtn.plist");
    r.addSpriteSheet("plist/Chess-1.plist");
    r.addSpriteSheet("plist/Chess-2.plist");

    platform::Sprite* backdrop = app::addFile(*this, r, "background/bigBgB.png", {c, s_, -1});
    // The tab container measured these; a list opened some other way hangs from the top.
    float topy = platform::getFloat(store(), app::keys::kTopY);
    if (topy <= area.origin.y || topy > area.origin.y + area.height()) topy = area.anchor(0, 1).y;
    float bgHeight = platform::getFloat(store(), app::keys::kBgHeight);

    platform::Sprite* bar = app::addFrame(*this, r, "topBg.png", {c, s_});
    const platform::Size barSize = bar->contentSize() * s_;
    bar->setPosition(c.x, topy - 0.5f * barSize.height);
    const float barY = bar->position().y;
    const float barBottom = barY - 0.5f * barSize.height;
    if (bgHeight <= barSize.height || bgHeight > area.height() + barSize.height)
        bgHeight = barBottom - area.origin.y + barSize.height;

    const float titleY = addTitle({c.x, barY}, barSize);
    auto* menu = addChild(platform::Menu::create(), 3);
    menu->setName("bar");
    platform::MenuItemSprite* back =
        addButton(*menu, "backBgBtn.png", kBackTag, {c.x - 0.48f * barSize.width, titleY}, s_);
    back->setAnchorPoint({0, 0.5f});
    back->setName("back");

    buildList(area, barBottom, bgHeight - barSize.height);
    // Where the bar and the list cover the whole screen the background cannot show; not
    // drawing it spares a full screen of blending every frame on the software path.
    const float listBottom = barBottom - (bgHeight - barSize.height);
    backdrop->setVisible(topy < area.anchor(0, 1).y || listBottom > area.origin.y + 0.5f);
    buildNotice({c.x, barBottom - 0.35f * (bgHeight - barSize.height)});
    netFailDialog(kRetryTag, kExitTag);
    schedule([this](float) { refreshRows(); }, 0, "rows");
    restoreTarget_ = readSavedScroll(store().getString(scrollKey_));
    if (restoreTarget_ && *restoreTarget_ <= 0) restoreTarget_.reset();
}

void LibraryList::buildList(const app::VisibleArea& area, float barBottom, float listHeight) {
    auto list = platform::ListView::create();
    list->setName("list");
    list->setDirection(platform::ScrollDirection::Vertical);
    list->setBounceEnabled(false);
    list->setScrollBarEnabled(false);
    list->setBackGroundColorType(platform::BackgroundType::Solid);
    list->setBackGroundColor(kListColour);
    list->setAnchorPoint({0.5f, 1});
    list->setContentSize({area.width(), std::max(1.0f, listHeight)});
    list->setPosition(area.centre().x, barBottom);
    list->setBottomPadding(kBottomPadding);

    // The decoration under the top bar: a row of its own that cannot be selected.
    auto head = platform::Node::create();
    app::addFrame(*head, res(), "decorate.png", {{0, 0}, s_});
    platform::Node* picture = head->children().front();
    const platform::Size headSize = picture->contentSize() * s_;
    head->setContentSize(headSize);
    picture->setPosition(headSize.width / 2, headSize.height / 2);
    headHeight_ = headSize.height;
    list->pushBackCustomItem(std::move(head));

    // Every row is as large as its background picture; measure it once.
    auto probe = platform::Node::create();
    rowSize_ = app::addFrame(*probe, res(), "itemBg.png", {{0, 0}, s_})->contentSize() * s_;
    if (rowSize_.height <= 0) rowSize_ = {area.width(), 40};

    list->addSelectionListener([this](platform::ListView& view, platform::ListViewEvent event) {
        onSelection(static_cast<int>(view.getCurSelectedIndex()),
                    event == platform::ListViewEvent::SelectionEnd);
    });
    list->addEventListener(
        [this](platform::ScrollView&, platform::ScrollEvent event) { onScrollEvent(event); });
    list_ = addChild(std::move(list), 1);
}

void LibraryList::buildNotice(platform::Vec2 centre) {
    auto notice = platform::Node::create();
    notice->setName("notice");
    noticeText_ = app::addLabel(*notice, res(), "", {12 * s_, kNoticeColour}, {centre});
    noticeText_->setName("text");
    auto* menu = notice->addChild(platform::Menu::create());
    const platform::Vec2 at{centre.x, centre.y - 40 * s_};
    platform::MenuItemSprite* reload =
        addButton(*menu, "btnBgGreen.png", kReloadTag, at, s_ * 0.8f);
    const platform::Size size = reload->contentSize();
    app::addLabel(*reload, res(), "重新读取", {15, {255, 255, 255, 255}},
                  {{size.width / 2, size.height / 2}, 1, 1});
    reload->setName("reload");
    reload_ = reload;
    notice->setVisible(false);
    notice_ = addChild(std::move(notice), 2);
}

void LibraryList::onEnter() {
    SceneBase::onEnter();
    if (started_) return;
    started_ = true;
    showNotice(kLoadingText, false);
    requestFirst();
}

void LibraryList::buttonCallBack(platform::MenuItem& sender) {
    switch (sender.tag()) {
        case kBackTag:
            onBack();
            break;
        case kReloadTag:
            hideNotice();
            showNotice(kLoadingText, false);
            requestFirst();
            break;
        default:
            break;
    }
}

void LibraryList::appendRows(int count) {
    for (int i = 0; i < count; ++i) {
        // The row is a clear button as large as the row: a tap anywhere on it selects it.
        // Until it comes near the view it is nothing more, and not drawn.
        auto item = platform::Button::create();
        item->setScale9Enabled(true);
        item->setContentSize(rowSize_);
        item->setZoomScale(0);
        item->setVisible(false);
        list_->pushBackCustomItem(std::move(item));
    }
    rows_ += count;
    isBuilt_.resize(static_cast<std::size_t>(rows_), false);
    if (count > 0) hideNotice();
    refreshRows();
}

platform::Node* LibraryList::rowItem(int row) const {
    return list_->getItem(static_cast<std::size_t>(row) + 1);  // the decoration is item 0
}

float LibraryList::scrolled() const {
    const float view = list_->contentSize().height;
    return list_->innerContainerPosition().y - (view - list_->innerContainerSize().height);
}

ListGeometry LibraryList::geometry() const {
    return {list_->contentSize().height, headHeight_, rowSize_.height, kBottomPadding};
}

void LibraryList::refreshRows() {
    if (list_ == nullptr) return;
    const ListGeometry g = geometry();
    const float down = scrolled();
    const RowRange keep =
        g.rowsBetween(down - kKeepReach * g.view, down + (1 + kKeepReach) * g.view, rows_);
    const RowRange build =
        g.rowsBetween(down - kBuildReach * g.view, down + (1 + kBuildReach) * g.view, rows_);
    std::erase_if(builtRows_, [&](int row) {
        if (keep.contains(row)) return false;
        platform::Node* item = rowItem(row);
        item->removeChild(item->getChildByName(kContentName));
        item->setVisible(false);
        isBuilt_[static_cast<std::size_t>(row)] = false;
        return true;
    });
    // What shows is built at once; rows ahead of the view a few a frame, so a fling never
    // spends one frame on many rows.
    const RowRange shown = g.rowsShown(down, rows_);
    int ahead = kRowsAheadPerFrame;
    for (int row = build.first; row < build.last; ++row) {
        if (isBuilt_[static_cast<std::size_t>(row)]) continue;
        if (!shown.contains(row) && ahead-- <= 0) continue;
        platform::Node* item = rowItem(row);
        auto content = platform::Node::create();
        content->setName(std::string(kContentName));
        content->setContentSize(rowSize_);
        fillRow(*item->addChild(std::move(content), -1), row);
        item->setVisible(true);
        isBuilt_[static_cast<std::size_t>(row)] = true;
        builtRows_.push_back(row);
    }
}

void LibraryList::onSelection(int item, bool ended) {
    const int row = item - 1;  // the decoration is item 0
    if (!ended) {
        pressedRow_ = row;
        return;
    }
    if (row < 0 || row >= rows_ || row != pressedRow_) return;
    saveScroll();
    onRowChosen(row);
}

void LibraryList::onScrollEvent(platform::ScrollEvent event) {
    if (event == platform::ScrollEvent::ScrollingEnded) {
        // The user scrolled: where the list came to rest is what to come back to.
        restoreTarget_.reset();
        saveScroll();
    }
    if (event == platform::ScrollEvent::Scrolling || event == platform::ScrollEvent::ScrollingEnded)
        afterScroll();
}

void LibraryList::saveScroll() {
    if (restoreTarget_) return;  // not yet where it was left: keep what was saved
    store().setString(scrollKey_, savedScrollText(scrolled()));
}

bool LibraryList::restoreIfReady(bool listComplete) {
    if (!restoreTarget_) return true;
    const ListGeometry g = geometry();
    if (!listComplete && rows_ < g.rowsToScroll(*restoreTarget_)) return false;
    const float down = std::clamp(*restoreTarget_, 0.0f, g.maxScrolled(rows_));
    list_->refreshView();
    const float view = list_->contentSize().height;
    list_->setInnerContainerPosition({0, view - list_->innerContainerSize().height + down});
    restoreTarget_.reset();
    refreshRows();
    return true;
}

void LibraryList::sendListRequest(net::ApiRequest request,
                                  std::function<void(const net::Answer&)> handler) {
    net::ApiRequest again = request;
    send(std::move(request), [this, again = std::move(again), handler = std::move(handler)](
                                 const platform::HttpResponse& response) {
        // A fresh client for the next request: nothing of this one carries over.
        platform::HttpClient::destroyInstance();
        if (!response.succeeded) {
            netFailDialog().show([this, again, handler] { sendListRequest(again, handler); });
            return;
        }
        handler(net::Answer::read(response));
    });
}

void LibraryList::showNotice(std::string_view text, bool reload) {
    noticeText_->setString(text);
    reload_->setVisible(reload);
    notice_->setVisible(true);
}

void LibraryList::hideNotice() {
    notice_->setVisible(false);
}

platform::Label* LibraryList::addText(platform::Node& parent, std::string_view text, float size,
                                      platform::Vec2 at, platform::Vec2 anchor, float width,
                                      platform::Color4B colour) {
    if (!measure_) measure_ = std::make_unique<platform::TtfTextMeasure>(res(), "");
    // Drawn at its final size rather than scaled down, so small text stays sharp.
    const Fitted fitted =
        width > 0 ? fit(*measure_, text, size * s_, width) : Fitted{std::string(text), size * s_};
    return app::addLabel(parent, res(), fitted.text, {fitted.size, colour}, {at, 1, 0, anchor});
}

LibraryList::Fitted LibraryList::fit(const platform::TtfTextMeasure& measure, std::string_view text,
                                     float size, float width) {
    const auto wide = [&](std::string_view t, float points) {
        return measure.advance(t, {points}) > width;
    };
    if (!wide(text, size)) return {std::string(text), size};
    const float smaller =
        std::max(size * kShrinkLimit, size * width / measure.advance(text, {size}));
    if (!wide(text, smaller)) return {std::string(text), smaller};
    // The longest start, in whole code points, that fits with the ellipsis.
    std::vector<std::size_t> ends;
    for (std::size_t at = 0; at < text.size();) {
        at += std::max<std::size_t>(1, platform::decodeUtf8(text, at).length);
        ends.push_back(std::min(at, text.size()));
    }
    const auto cut = [&](std::size_t n) {
        return std::string(text.substr(0, n == 0 ? 0 : ends[n - 1])) + std::string(kEllipsis);
    };
    std::size_t lo = 0, hi = ends.size();  // cut(lo) fits (or lo is 0), cut(hi) does not
    while (hi - lo > 1) {
        const std::size_t mid = (lo + hi) / 2;
        (wide(cut(mid), smaller) ? hi : lo) = mid;
    }
    return {cut(lo), smaller};
}

}  // namespace library
