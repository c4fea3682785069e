/*
 * Runs the screen for one game record of a collection: it loads the record, steps through it by
 * hand or by timer, and lets the user try moves in research. init() builds the nodes, onEnter()
 * asks for the game, and the answer passes through onHttpRequestCompleted() to showRecord(), which
 * replaces doc_ and cursor_. A step changes the cursor first, then the board, markers, comment and
 * lists are redrawn from it. mode_ decides which actions take effect and whether comments show, so
 * it must be set before a redraw. cursor_ is null until a first record opens.
 */
#include "viewer/CbrGame.h"

#include <algorithm>

#include "app/board/BoardView.h"
#include "app/core/NetFailDialog.h"
#include "app/core/SceneNames.h"
#include "app/core/SettingsKeys.h"
#include "net/Answer.h"
#include "platform/audio/SoundPlayer.h"
#include "platform/controls/Menu.h"
#include "platform/core/Label.h"
#include "platform/core/Layers.h"
#include "platform/core/Resources.h"
#include "platform/core/StoreValues.h"
#include "viewer/AnalysisView.h"
#include "viewer/CommentPanel.h"
#include "viewer/ExplorerPanel.h"
#include "viewer/FinalDialog.h"
#include "viewer/MorePanel.h"
#include "viewer/MoveLists.h"
#include "viewer/PositionAnalysis.h"
#include "viewer/RecordLoad.h"
#include "viewer/ViewerTexts.h"

namespace viewer {
namespace {

namespace keys = app::keys;
using app::addFile;
using app::addFrame;
using app::addLabel;
using app::offset;
using platform::Color4B;
using platform::Vec2;

constexpr Color4B kTitleColour{253, 188, 37, 255};
constexpr Color4B kStripColour{255, 241, 0, 255};
constexpr Color4B kWhite{255, 255, 255, 255};
constexpr Color4B kRedPlayer{255, 0, 0, 255};
constexpr Color4B kBlackPlayer{0, 0, 0, 255};
constexpr Color4B kMessagePlate{20, 16, 12, 200};
constexpr const char* kTitleFont = "fonts/fzc.ttf";
// Names the timer, so that stopAutoPlay() can cancel the one startAutoPlay() set.
constexpr const char* kAutoPlayKey = "autoplay";
constexpr int kPanelZ = 100;
// The menu lies above the panels because the tab that closes the notes is a menu button on the
// panel's edge; the dialogs lie above both.
constexpr int kMenuZ = 101;
constexpr int kDialogZ = 200;

std::string orBlank(std::string text) {
    return text.empty() ? " " : text;
}

std::string counter(long long a, long long b) {
    return std::to_string(a) + "/" + std::to_string(b);
}

// Shows a text no wider than `width` on screen: a long one is drawn smaller, never cut off.
void setFitted(platform::Label& label, std::string_view text, float s, float width) {
    label.setString(text);
    // Computed from the content width times s, not from the scale the label has now, so an earlier
    // shrink does not carry over. With s = 2, width 100 and a content width of 80, shown is 160
    // and the scale becomes 2 * 100 / 160 = 1.25, which is 100 on screen.
    const float shown = label.contentSize().width * s;
    label.setScale(shown > width && shown > 0 ? s * width / shown : s);
}

// The cursor and the board view have cell types of their own. A marker that is not set stays unset
// rather than turning into a cell.
std::optional<app::Cell> toCell(const std::optional<Cell>& cell) {
    if (!cell) return std::nullopt;
    return app::Cell{cell->col, cell->row};
}

}  // namespace

CbrGame::CbrGame(app::AppContext& ctx) : SceneBase(ctx) {}

CbrGame::~CbrGame() = default;

std::unique_ptr<app::SceneBase> CbrGame::createScene(app::AppContext& ctx) {
    return build<CbrGame>(ctx);
}

std::string_view CbrGame::className() const {
    return app::scenes::kCbrGame;
}

const app::BoardProbe* CbrGame::boardProbe() const {
    return board_;
}

// The order matters: the stored values are read first because the builders use them (the title,
// the mark picture), and buildScreen() precedes the others because it makes menu_ and measures the
// top bar, which buildPanels() and createMoreDlg() need.
void CbrGame::init() {
    platform::KeyValueStore& st = store();
    st.setString(keys::kIsMain, "0");
    if (st.getString(keys::kSndOn).empty()) st.setString(keys::kSndOn, "0");
    soundFlag_ = platform::getInt(st, keys::kSndOn);
    st.setString(keys::kIsMOpen, "0");
    markFlag_ = platform::getInt(st, keys::kIsMark);
    cblIndex_ = platform::getInt(st, keys::kCblIndex);
    gamePosition_ = platform::getInt(st, keys::kCbrIndex);
    // The stored mark belongs to the game that was opened from the list, so that game counts as
    // known and showRecord() does not ask for its mark.
    markedGame_ = gamePosition_;
    // The collection's size until an answer brings a positive one; see collectionSize().
    storedSize_ = platform::getInt(st, keys::kCblSize);
    mtitle_ = st.getString(keys::kMtitle);

    platform::Resources& r = res();
    r.addSpriteSheet("plist/Chess-1.plist");
    r.addSpriteSheet("plist/Chess-2.plist");
    r.addSpriteSheet("plist/ninebtn.plist");
    buildScreen();
    buildPanels();
    buildStudyAids();
    createMoreDlg();
    initFinalDlg();
    netFailDialog(kRetryTag, kExitTag);

    platform::TouchListener touches;
    // A touch that arrives while the scene is leaving is not taken; otherwise onTouchBegan()
    // returns true on every path, whether or not the touch meant something.
    touches.onBegan = [this](const platform::Touch& t) { return !isLeaving() && onTouchBegan(t); };
    touches.swallowTouches = true;
    addTouchListener(std::move(touches));
}

void CbrGame::onEnter() {
    SceneBase::onEnter();
    if (soundOn()) ctx().sound().play("raw/begin.wav");
    // gamePosition_ follows the game on show, so entering again asks for that game and not for the
    // one the scene started with.
    gotoBoard(gamePosition_);
}

// --- building ------------------------------------------------------------------------------

void CbrGame::buildScreen() {
    platform::Resources& r = res();
    const app::VisibleArea area = visible();
    const Vec2 c = area.centre();
    const float s = scale();
    const app::Backdrop page =
        app::addBackdrop(*this, r, area, "background/bgBlack.png", "background/bigBgB.png");
    const float pageH = page.size.height * page.scale;

    // The top bar hangs from the top of the screen area the tab container left, or from the
    // top of this page when none did.
    float topy = platform::getFloat(store(), keys::kTopY);
    // Written as a negation so that a NaN takes the fallback too; topy <= 0 would let it through.
    if (!(topy > 0)) topy = c.y + pageH / 2;
    // Put at the page's centre for the moment: its real height on the page depends on the size of
    // its own picture, known once it is made.
    platform::Sprite* top = addFrame(*this, r, "topBg.png", {c, s, 1});
    const platform::Size topSize = top->contentSize();
    const float topY = topy - topSize.height / 2 * s;
    top->setPosition(c.x, topY);
    topBarY_ = topY;
    topBarHeight_ = topSize.height;
    // Stored as the height on screen, while topBarHeight_ keeps the unscaled one, so code using
    // the field multiplies by s itself, as createMoreDlg() does.
    platform::setFloat(store(), keys::kTopHeight, topSize.height * s);
    const float lineY = topY - 0.08f * topSize.height * s;
    titleLine_ = addLabel(*this, r, " ", {9, kTitleColour, kTitleFont}, {{c.x, lineY}, s, 2});

    menu_ = addChild(platform::Menu::create(), kMenuZ);
    menu_->setName("menu");
    addButton(*menu_, "backBgBtn.png", kBackTag, {c.x - 0.48f * topSize.width * s, lineY}, s)
        ->setAnchorPoint({0, 0.5f});
    platform::MenuItemSprite* more =
        addButton(*menu_, "moreBtn.png", kMoreTag, {c.x + 0.48f * topSize.width * s, lineY}, s);
    more->setAnchorPoint({1, 0.5f});
    menu_->getChildByTag(kBackTag)->setName("back");
    more->setName("moreButton");
    // The title line has the room between the two buttons; the strip lines the page's width.
    const float backRight = menu_->getChildByTag(kBackTag)->boundingBox().maxX();
    // The title is centred, so the narrower side sets the limit for both. With the centre at 200,
    // the back button ending at 50 and the other starting at 360, the sides are 150 and 160, which
    // gives 300, less a margin of 4 * s.
    titleLineWidth_ = 2 * std::min(c.x - backRight, more->boundingBox().minX() - c.x) - 4 * s;
    lineWidth_ = 0.94f * std::min(area.width(), page.size.width * page.scale);
    setFitted(*titleLine_, orBlank(mtitle_), s, titleLineWidth_);

    // The strip, the texts and the board hang from the lower edge of the top bar, at fractions of
    // the board picture's height. With bgH 400 and s = 2, the event line is 0.075 * 400 * 2 = 60
    // below this edge and the board's centre 428 below it.
    const float boardTop = topY - topSize.height / 2 * s;
    const platform::Sprite* boardBg =
        addFile(*this, r, "background/bgBoard.jpg", {{c.x, boardTop}, s, 1, {0.5f, 1}});
    const float bgH = boardBg->contentSize().height;
    eventLine_ =
        addLabel(*this, r, " ", {9, kStripColour}, {{c.x, boardTop - 0.075f * bgH * s}, s, 2});
    const float stripY = boardTop - 0.125f * bgH * s;
    addFrame(*this, r, "tipBg.png", {{c.x, stripY}, s, 2});
    gameCounter_ =
        addLabel(*this, r, "0/0", {8, kStripColour}, {{c.x - 0.05f * bgH * s, stripY}, s, 3});
    moveCounter_ =
        addLabel(*this, r, "0/0", {8, kStripColour}, {{c.x + 0.05f * bgH * s, stripY}, s, 3});
    gameCounter_->setName("gameCounter");
    moveCounter_->setName("moveCounter");
    commentSign_ = addFrame(*this, r, "tipnotes.png", {{c.x - 0.2f * bgH * s, stripY}, s, 3});
    alternativesSign_ = addFrame(*this, r, "tipchange.png", {{c.x + 0.2f * bgH * s, stripY}, s, 3});
    commentSign_->setName("commentSign");
    alternativesSign_->setName("alternativesSign");
    commentSign_->setVisible(false);
    alternativesSign_->setVisible(false);
    titleText_ = addLabel(*this, r, " ", {6, kWhite}, {{c.x, boardTop - 0.165f * bgH * s}, s, 2});

    auto board = app::BoardView::create(r, app::kViewerMarkers);
    const Vec2 boardAt{c.x, boardTop - 0.535f * bgH * s};
    board->setPlacement({boardAt, s, false});
    board_ = addChild(std::move(board), 2);
    const float boardW = board_->geometry().pictureRect().size.width;
    // Why no record shows, on a dark band across the board so that it reads over the river.
    auto plate = platform::LayerColor::create(kMessagePlate, {boardW, 36 * s});
    // Centred on the board by hand: half the plate's width to the left, and 18 * s down, half of
    // its height of 36 * s.
    plate->setPosition(boardAt.x - boardW / 2, boardAt.y - 18 * s);
    plate->setName("message");
    plate->setVisible(false);
    messagePlate_ = addChild(std::move(plate), 5);
    // The wrap width is given before scaling: dividing by s here and scaling the label by s below
    // makes it 0.8 * boardW on screen.
    auto message = platform::Label::createWithSystemFont(r, " ", "", 8, 0.8f * boardW / s,
                                                         platform::TextAlignment::Center);
    message->setTextColor(kWhite);
    message->setScale(s);
    message->setPosition(boardW / 2, 18 * s);
    message_ = messagePlate_->addChild(std::move(message), 1);

    buildBottomBar(c.y - pageH / 2);
}

// Slot 2 is the middle of the bar: with a slot width of 60, slot 0 lies 120 left of the centre and
// slot 4 lies 120 right. Buttons of different modes share slots 0 to 2, so the modes must keep two
// of them from showing in one place. navSlotWidth_ and navY_ have to be set before the first call.
platform::MenuItemSprite* CbrGame::addNavButton(std::string_view frame, int tag, int slot,
                                                std::string_view name, bool shown) {
    platform::MenuItemSprite* item = addButton(
        *menu_, frame, tag, {visible().centre().x + (slot - 2) * navSlotWidth_, navY_}, scale());
    item->setAnchorPoint({0.5f, 0});
    item->setName(std::string(name));
    item->setVisible(shown);
    return item;
}

void CbrGame::showButton(int tag, bool shown) {
    if (platform::Node* item = menu_->getChildByTag(tag)) item->setVisible(shown);
}

void CbrGame::buildBottomBar(float bgBottom) {
    platform::Resources& r = res();
    const float s = scale();
    const float cx = visible().centre().x;
    const platform::Sprite* nav =
        addFrame(*this, r, "gameNavBg.png", {{cx, bgBottom}, s, 1, {0.5f, 0}});
    const platform::Size navSize = nav->contentSize();
    const float playersY = bgBottom + 0.83f * navSize.height * s;
    redPlayer_ = addLabel(*this, r, " ", {6, kRedPlayer},
                          {{cx - 0.46f * navSize.width * s, playersY}, s, 2, {0, 0.5f}});
    blackPlayer_ = addLabel(*this, r, " ", {6, kBlackPlayer},
                            {{cx - 0.1f * navSize.width * s, playersY}, s, 2, {0, 0.5f}});
    resultLabel_ = addLabel(*this, r, "红胜", {6, kWhite},
                            {{cx + 0.35f * navSize.width * s, playersY}, s, 2, {0, 0.5f}});
    resultLabel_->setName("result");
    redWidth_ = 0.34f * navSize.width * s;
    blackWidth_ = 0.43f * navSize.width * s;

    const auto play = platform::Sprite::createWithSpriteFrameName(r, "gameNavPlay.png");
    // Without the play picture the slot width is taken as a share of the bar's width, so the
    // buttons still spread out.
    navSlotWidth_ = (play ? play->contentSize().width : navSize.width / 5.6f) * s;
    navY_ = bgBottom + 0.05f * navSize.height * s;
    addNavButton("gameNavPlay.png", kPlayTag, 0, "play", true);
    addNavButton("gameNavPre.png", kPreviousTag, 1, "previous", true);
    addNavButton("gameNavNext.png", kNextTag, 2, "next", true);
    // Stands in slot 3, under the lists button, and two layers below the menu. It is no menu item,
    // so showButton() does not reach it and the modes hide and show it separately.
    listsState_ = addFrame(*this, r, "gameNavmOn.png",
                           {{cx + navSlotWidth_, navY_}, s, kMenuZ - 2, {0.5f, 0}});
    addNavButton("gameNavBtn.png", kListsTag, 3, "listsButton", true);
    addNavButton("gameNavResearch.png", kResearchTag, 4, "research", true);
    addNavButton("gameNavRecover.png", kUndoAllTag, 0, "undoAll", false);
    addNavButton("gameNavRegret.png", kUndoOneTag, 1, "undoOne", false);
    addNavButton("gameNavReturn.png", kLeaveResearchTag, 2, "leaveResearch", false);
    addNavButton("gameNavStop.png", kStopTag, 0, "stop", false);
}

void CbrGame::buildPanels() {
    platform::Resources& r = res();
    const app::VisibleArea area = visible();
    const Vec2 c = area.centre();
    const float s = scale();
    // Made for its width alone and not added to the scene. Without the picture the width is the
    // visible width divided by s, which the multiplication by s below turns back into the visible
    // width.
    const auto boardBg = platform::Sprite::create(r, "background/bgBoard.jpg");
    const float bgW = boardBg ? boardBg->contentSize().width : area.width() / s;

    auto notes = CommentPanel::create(r, {c.x - 0.5f * bgW * s, c.y}, s);
    notes_ = addChild(std::move(notes), kPanelZ);
    // The tabs that open and close the panel: on the left edge, and on the open panel's edge.
    openNotes_ = addButton(*menu_, "tipBtnLeft.png", kOpenNotesTag, {0, c.y}, s);
    openNotes_->setAnchorPoint({0, 0.5f});
    openNotes_->setPositionX(area.origin.x);
    openNotes_->setName("openNotes");
    openNotes_->setVisible(false);
    closeNotes_ =
        addButton(*menu_, "tipBtnRight.png", kCloseNotesTag, {notes_->rightEdge(), c.y}, s);
    closeNotes_->setAnchorPoint({0, 0.5f});
    closeNotes_->setName("closeNotes");
    closeNotes_->setVisible(false);

    auto lists = MoveLists::create(r, {c.x + 0.5f * bgW * s, c.y}, s);
    lists->setHandlers([this](std::size_t row) { selectedTrunkItemEvent(row); },
                       [this](std::size_t row) { selectedVarItemEvent(row); });
    lists_ = addChild(std::move(lists), kPanelZ);
}

void CbrGame::createMoreDlg() {
    const app::VisibleArea area = visible();
    const float s = scale();
    auto more = MorePanel::create(
        res(), area, {area.centre().x + 0.47f * area.width(), topBarY_ - 0.55f * topBarHeight_ * s},
        s);
    more_ = addChild(std::move(more), kDialogZ);
    more_->setOnClose([this] { mode_ = Mode::Browsing; });
    const auto row = [this](std::function<void()> action) { return moreRow(std::move(action)); };
    more_->addRow("moreItem1.png", row([this] { jumpToStart(); }));
    more_->addRow("moreItem2.png", row([this] { jumpToEnd(); }));
    // The limits are read when the row is tapped, not when it is built, so they fit the game then
    // on show. At either end of the collection the panel closes and nothing is loaded.
    more_->addRow("moreItem3.png", row([this] {
                      if (gamePosition_ > 0) otherGame(gamePosition_ - 1);
                  }));
    more_->addRow("moreItem4.png", row([this] {
                      if (gamePosition_ + 1 < collectionSize()) otherGame(gamePosition_ + 1);
                  }));
    soundFlag_ = platform::getInt(store(), keys::kSndOn);
    soundRow_ = more_->addRow(soundOn() ? "moreItem6.png" : "moreItem5.png",
                              row([this] { toggleSound(); }));
    more_->addRow("moreItem7.png", row([this] { turnBoard(); }));
    markRow_ = more_->addRow(markFlag_ == 1 ? "moreItem9.png" : "moreItem8.png",
                             row([this] { sendMark(); }));
    addStudyRows();
}

// Each row does its work, then the panel closes (a row that loads another game leaves the old
// one browsable until the answer comes).
std::function<void()> CbrGame::moreRow(std::function<void()> action) {
    return [this, action = std::move(action)] {
        if (isLeaving() || mode_ != Mode::MorePanel) return;
        more_->hide();
        // Set before the action runs: a jump redraws through reDrawCurrentPos(), which would hide
        // the comment if the mode were still MorePanel. A second tap on a row is turned away by
        // the mode test above.
        mode_ = Mode::Browsing;
        action();
    };
}

void CbrGame::initFinalDlg() {
    auto dialog = FinalDialog::create(res(), visible(), scale(), [this](int tag) {
        if (!isLeaving()) finalButton(tag);
    });
    final_ = addChild(std::move(dialog), kDialogZ);
}

// --- the record ----------------------------------------------------------------------------

void CbrGame::gotoBoard(int gamePosition) {
    // With a record on show the mode is left alone: the user can go on browsing, and a failed load
    // has nothing to restore.
    if (!cursor_) mode_ = Mode::Loading;
    sendOrOfferRetry(api().getCbrInfo(cblIndex_, gamePosition),
                     [this](const platform::HttpResponse& r) { onHttpRequestCompleted(r); });
}

void CbrGame::onHttpRequestCompleted(const platform::HttpResponse& response) {
    const net::Answer answer = net::Answer::read(response);
    // Both failures return before the shown record is touched. A refused answer gets one fixed
    // text, while a record that will not open brings its own reason.
    if (!answer.accepted()) return cannotShow(texts::kNoRecord);
    auto opened = openRecord(answer["data"].asString());
    if (!opened) return cannotShow(opened.error());
    showRecord(std::move(opened.value()), answer);
}

void CbrGame::cannotShow(std::string_view why) {
    if (cursor_) {
        // Another game was asked for; the one on show stays.
        showToast(texts::kOtherGameFailed);
        return;
    }
    message_->setString(why);
    messagePlate_->setVisible(true);
    // The label was created with a result in it, which would otherwise be shown without a game.
    resultLabel_->setString(" ");
    // Nothing to wait for: the back button and key leave.
    if (mode_ == Mode::Loading) mode_ = Mode::Browsing;
}

void CbrGame::showRecord(std::unique_ptr<records::ChessModel> doc, const net::Answer& answer) {
    // Whatever was going on belongs to the record before.
    if (mode_ == Mode::AutoPlay) stopAutoPlay();
    // leaveResearch() calls into the old cursor, so it has to run before that is dropped below.
    if (mode_ == Mode::Research) leaveResearch();
    if (final_->isShown()) final_->hide();
    if (more_->isShown()) more_->hide();
    mode_ = Mode::Browsing;
    messagePlate_->setVisible(false);

    // Let go from the outside in: the lists hold a pointer to the cursor, and the cursor was built
    // on *doc_. Replacing the document first would leave the cursor with a destroyed one.
    lists_->setCursor(nullptr);
    cursor_.reset();
    doc_ = std::move(doc);
    cursor_ = std::make_unique<RecordCursor>(*doc_);

    // Taken from the answer and not from the request, then stored, so the counter, the
    // neighbouring games and the setting agree on the game really shown.
    gamePosition_ = answer["cbrIndex"].asInt();
    platform::setInt(store(), keys::kCbrIndex, gamePosition_);
    const float s = scale();
    setFitted(*eventLine_, orBlank(answer["event"].asString()), s, lineWidth_);
    setFitted(*titleText_, orBlank(answer["title"].asString()), s, lineWidth_);
    answeredSize_ = answer["cbrsize"].asInt();
    // Positions count from 0 and the display from 1: position 0 of 41 games reads 1/41.
    gameCounter_->setString(counter(gamePosition_ + 1, answeredSize_));
    setFitted(*redPlayer_, orBlank(doc_->getRed()), s, redWidth_);
    setFitted(*blackPlayer_, orBlank(doc_->getBlack()), s, blackWidth_);
    resultLabel_->setString(texts::result(doc_->getResult()));

    lists_->setCursor(cursor_.get());
    ReDrawChesses();
    reDrawCurrentPos();
    lists_->showPosition(0);
    lists_->variationsChanged();
    // A new record may announce its refused move once more during auto-play.
    refusalSaid_ = false;
    if (cursor_->refusedRow()) sayRefusedMove();
    if (gamePosition_ != markedGame_) askMarkState();
}

void CbrGame::askMarkState() {
    // The game list told the mark of the game it opened; another game's comes from the server.
    const int game = gamePosition_;
    // The game is captured by value because another record may be shown before the answer comes;
    // its mark must not then land on the wrong game.
    send(api().getCbrList(cblIndex_), [this, game](const platform::HttpResponse& response) {
        const net::Answer answer = net::Answer::read(response);
        if (!answer.accepted() || game != gamePosition_) return;
        const net::JsonView marks = answer["lbls"];
        // The cast turns a negative index into a huge one, so this single test covers both ends of
        // the list.
        if (static_cast<std::size_t>(game) >= marks.size()) return;
        markFlag_ = marks.at(static_cast<std::size_t>(game)).asBool() ? 1 : 0;
        markedGame_ = game;
        store().setString(keys::kIsMark, markFlag_ == 1 ? "1" : "0");
        more_->setPicture(markRow_, markFlag_ == 1 ? "moreItem9.png" : "moreItem8.png");
    });
}

// Bounds the moves to a next game. An answer without a usable size leaves the stored size in
// force.
int CbrGame::collectionSize() const {
    return answeredSize_ > 0 ? answeredSize_ : storedSize_;
}

// --- drawing -------------------------------------------------------------------------------

void CbrGame::ReDrawChesses() {
    if (!doc_) return;
    board_->showPosition(doc_->getMap(), doc_->getTurn());
    // Told here, after the board has the position, and not in reDrawCurrentPos(), so a change of
    // markers or comment alone does not reach it.
    studyPositionChanged();
}

void CbrGame::reDrawCurrentPos() {
    if (!cursor_) return;
    const Markers& markers = cursor_->markers();
    // The order is swapped on purpose: Markers holds the selection first, the board takes the
    // origin of the last move first.
    board_->setMarkers({toCell(markers.lastOrigin), toCell(markers.selection)});

    const std::string& comment = cursor_->current().getComment();
    // Comments show in these two modes only, so a caller that changes mode_ must do it before
    // calling here.
    const bool commenting = mode_ == Mode::Browsing || mode_ == Mode::AutoPlay;
    if (!comment.empty() && commenting) {
        commentSign_->setVisible(true);
        notes_->setComment(comment);
        // With a comment present, either the opening tab shows or the panel with its closing tab,
        // as notesOpen_ says. The flag is kept over positions without a comment, so an open panel
        // comes back at the next comment.
        openNotes_->setVisible(!notesOpen_);
        notes_->setVisible(notesOpen_);
        closeNotes_->setVisible(notesOpen_);
    } else {
        commentSign_->setVisible(false);
        openNotes_->setVisible(false);
        notes_->setComment(" ");
        notes_->setVisible(false);
        closeNotes_->setVisible(false);
    }
    alternativesSign_->setVisible(cursor_->hasAlternatives());
    moveCounter_->setString(counter(cursor_->position(), cursor_->rowCount()));
}

// Follows a change of the cursor's position. The variations are refreshed before
// reDrawCurrentPos() asks for alternatives and before the lists are told of the change, so both
// see those of the new position.
void CbrGame::afterStep() {
    ReDrawChesses();
    cursor_->refreshVariations();
    reDrawCurrentPos();
    lists_->showPosition(cursor_->position());
    lists_->variationsChanged();
}

void CbrGame::playSound(Input input) {
    if (!soundOn()) return;
    switch (input) {
        case Input::Selected:
            ctx().sound().play("raw/select.wav");
            break;
        case Input::Moved:
            ctx().sound().play("raw/go.wav");
            break;
        case Input::Captured:
            ctx().sound().play("raw/eat.wav");
            break;
        case Input::Check:
            ctx().sound().play("raw/danger.wav");
            break;
        case Input::Refused:
            break;
    }
}

// --- browsing ------------------------------------------------------------------------------

void CbrGame::stepNext() {
    if (!cursor_->atEnd()) {
        playSound(cursor_->stepForward());
        afterStep();
    }
    // Tested again after the step, so the tap that plays the last move also brings the ending. A
    // further tap at the end makes no step and shows the ending again.
    if (!cursor_->atEnd()) return;
    if (cursor_->refusedRow()) {
        sayRefusedMove();
    } else {
        showFinalDlg(doc_->getResult());
    }
}

void CbrGame::stepPrevious() {
    if (cursor_->stepBack()) afterStep();
}

void CbrGame::selectedTrunkItemEvent(std::size_t row) {
    if (mode_ != Mode::Browsing || !cursor_ || isLeaving()) return;
    cursor_->jumpTo(row);
    afterStep();
    // A row past lastRow() can be tapped but the cursor cannot play that far, so the user is told
    // which move stopped it.
    if (row > cursor_->lastRow()) sayRefusedMove();
}

void CbrGame::selectedVarItemEvent(std::size_t index) {
    // Allowed during auto-play too: the timer then goes on along the chosen line.
    if ((mode_ != Mode::Browsing && mode_ != Mode::AutoPlay) || !cursor_ || isLeaving()) return;
    const auto row = cursor_->chooseVariation(index);
    if (!row) return;
    // Redrawn step by step rather than through afterStep(), which would also refresh the
    // variations and report them as changed. The trunk list is updated from the changed row before
    // a position is shown in it.
    lists_->trunkChangedFrom(*row);
    lists_->showChosenVariation(index);
    ReDrawChesses();
    reDrawCurrentPos();
    lists_->showPosition(cursor_->position());
    // Speaks up when the chosen move itself is the refused one. A refused move further down is
    // announced when the end of the line is reached.
    if (cursor_->refusedRow() == *row) sayRefusedMove();
}

void CbrGame::sayRefusedMove() {
    if (const auto row = cursor_->refusedRow()) showToast(texts::refusedMove(*row));
}

void CbrGame::jumpToStart() {
    // The panel with this row opens without a record as well, so the row has to test for one
    // itself.
    if (!cursor_) return;
    cursor_->jumpTo(0);
    afterStep();
}

void CbrGame::jumpToEnd() {
    if (!cursor_) return;
    // Rows count from 0, so with 41 rows the last is 40.
    cursor_->jumpTo(cursor_->rowCount() - 1);
    afterStep();
    if (cursor_->refusedRow()) sayRefusedMove();
}

void CbrGame::setNotesOpen(bool open) {
    if (open) {
        openNotes_->setVisible(false);
        notes_->setVisible(true);
        closeNotes_->setVisible(true);
    } else {
        // The opening tab returns when an open panel closes, and then just for a position with a
        // comment, which is what the visible sign stands for.
        if (notesOpen_) openNotes_->setVisible(commentSign_->isVisible());
        notes_->setVisible(false);
        closeNotes_->setVisible(false);
    }
    notesOpen_ = open;
}

void CbrGame::setListsOpen(bool open) {
    // The two panels stand in one place.
    if (open && explorerPanel_->isOpen()) setExplorerOpen(false);
    lists_->setOpen(open);
    listsState_->setSpriteFrame(res(), open ? "gameNavmOff.png" : "gameNavmOn.png");
}

// --- auto-play -----------------------------------------------------------------------------

void CbrGame::startAutoPlay() {
    mode_ = Mode::AutoPlay;
    // Stop shares slot 0 with play and undoAll, so those are hidden before it is shown.
    for (int tag : {kPlayTag, kPreviousTag, kNextTag, kListsTag, kResearchTag, kUndoAllTag,
                    kUndoOneTag, kLeaveResearchTag}) {
        showButton(tag, false);
    }
    showButton(kStopTag, true);
    listsState_->setVisible(false);
    schedule([this](float) { delayCall(); }, kAutoPlayInterval, kAutoPlayKey);
}

void CbrGame::delayCall() {
    if (mode_ != Mode::AutoPlay || !cursor_) return;
    // At the end the timer keeps running and the mode stays AutoPlay; unlike stepNext(), no final
    // dialog opens. A variation chosen meanwhile can give the line more moves, and the next tick
    // plays them.
    if (!cursor_->atEnd()) {
        playSound(cursor_->stepForward());
        afterStep();
    } else if (cursor_->refusedRow() && !refusalSaid_) {
        // Once: the line goes no further, and the player keeps waiting for nothing otherwise.
        refusalSaid_ = true;
        sayRefusedMove();
    }
}

void CbrGame::stopAutoPlay() {
    unschedule(kAutoPlayKey);
    mode_ = Mode::Browsing;
    showBrowsingButtons();
    ReDrawChesses();
    reDrawCurrentPos();
}

// The way back from both auto-play and research, so a button that either of them hides or shows
// has to be reset here too.
void CbrGame::showBrowsingButtons() {
    for (int tag : {kPlayTag, kPreviousTag, kNextTag, kListsTag, kResearchTag}) {
        showButton(tag, true);
    }
    for (int tag : {kUndoAllTag, kUndoOneTag, kLeaveResearchTag, kStopTag}) {
        showButton(tag, false);
    }
    listsState_->setVisible(true);
    listsState_->setSpriteFrame(res(), lists_->isOpen() ? "gameNavmOff.png" : "gameNavmOn.png");
}

// --- research ------------------------------------------------------------------------------

void CbrGame::enterResearch() {
    setNotesOpen(false);
    // Closing the notes may just have brought this tab back for the position's comment, and
    // research shows none.
    openNotes_->setVisible(false);
    mode_ = Mode::Research;
    cursor_->beginResearch();
    for (int tag : {kPlayTag, kPreviousTag, kNextTag, kListsTag, kResearchTag}) {
        showButton(tag, false);
    }
    for (int tag : {kUndoAllTag, kUndoOneTag, kLeaveResearchTag}) showButton(tag, true);
    setFitted(*titleLine_, texts::kResearchTitle, scale(), titleLineWidth_);
    setListsOpen(false);
    listsState_->setVisible(false);
    reDrawCurrentPos();
}

bool CbrGame::onTouchBegan(const platform::Touch& touch) {
    if (mode_ != Mode::Research || !cursor_) return true;
    const auto cell = board_->cellAtWorld(touch.location);
    if (!cell) return true;
    const Input result = cursor_->researchTap({cell->col, cell->row});
    if (result == Input::Refused) return true;
    // Selecting a piece changes the markers alone; the pieces are redrawn after a move.
    if (isMove(result)) ReDrawChesses();
    reDrawCurrentPos();
    playSound(result);
    return true;
}

// Returns 1 when moves were taken back, and 0 when there were none or research is off, so the
// caller can skip the redraw.
int CbrGame::back(bool all) {
    if (mode_ != Mode::Research || !cursor_) return 0;
    return cursor_->takeBack(all) ? 1 : 0;
}

void CbrGame::leaveResearch() {
    // Ended before the redraws below, which read the position from the document and the markers
    // from the cursor; the mode is set before them too, so that the comment shows again.
    cursor_->endResearch();
    mode_ = Mode::Browsing;
    showBrowsingButtons();
    ReDrawChesses();
    reDrawCurrentPos();
    setFitted(*titleLine_, orBlank(mtitle_), scale(), titleLineWidth_);
}

// --- more panel and final dialog -----------------------------------------------------------

void CbrGame::openMorePanel() {
    mode_ = Mode::MorePanel;
    more_->show();
}

// Flag 0 goes with moreItem6.png, the picture createMoreDlg() picks while soundOn() holds, and 1
// with moreItem5.png. The stored value decides the direction, and the field, the picture and the
// setting change together.
void CbrGame::toggleSound() {
    if (platform::getInt(store(), keys::kSndOn) != 0) {
        soundFlag_ = 0;
        more_->setPicture(soundRow_, "moreItem6.png");
    } else {
        soundFlag_ = 1;
        more_->setPicture(soundRow_, "moreItem5.png");
    }
    platform::setInt(store(), keys::kSndOn, soundFlag_);
}

void CbrGame::turnBoard() {
    turned_ = !turned_;
    board_->setTurned(turned_);
    // The evaluation bar keeps its own flag and must be told as well, or red's part would grow
    // from the wrong side of the board.
    analysisView_->setTurned(turned_);
    ReDrawChesses();
    reDrawCurrentPos();
}

void CbrGame::sendMark() {
    // The server counts games from 1 here.
    const int game = gamePosition_;
    send(api().operMyLabel(cblIndex_, game + 1),
         [this, game](const platform::HttpResponse& response) {
             const net::Answer answer = net::Answer::read(response);
             if (!answer.delivered() || !answer.isObject()) return;
             const int status = answer.status();
             // Both values report success, so they are read directly. Another status leaves the
             // mark as it was and shows no message.
             if (status != 1 && status != 2) return;
             // Status 2: the game is marked now; 1: the mark was removed.
             const bool marked = status == 2;
             // The message is shown even if the user has moved on, but the flag, the setting and
             // the picture belong to the game on show and change just for that one.
             if (game == gamePosition_) {
                 markFlag_ = marked ? 1 : 0;
                 markedGame_ = game;
                 store().setString(keys::kIsMark, marked ? "1" : "0");
                 more_->setPicture(markRow_, marked ? "moreItem9.png" : "moreItem8.png");
             }
             showToast(marked ? texts::kMarked : texts::kUnmarked);
         });
}

void CbrGame::showFinalDlg(int result) {
    mode_ = Mode::FinalDialog;
    // The neighbours are offered by position: in a collection of 41, position 0 has no previous
    // game and position 40 no next one.
    final_->show(result, gamePosition_ > 0, gamePosition_ + 1 < collectionSize());
}

void CbrGame::hideFinalDlg() {
    final_->hide();
    mode_ = Mode::Browsing;
}

void CbrGame::finalButton(int tag) {
    if (mode_ != Mode::FinalDialog) return;
    const int game = gamePosition_;
    // Closed first, which returns the mode to Browsing, so the old record can be used until the
    // new one arrives. A tag other than the two below does nothing more than close.
    hideFinalDlg();
    if (tag == FinalDialog::kPreviousTag && game >= 1) otherGame(game - 1);
    if (tag == FinalDialog::kNextTag && game + 1 < collectionSize()) otherGame(game + 1);
}

void CbrGame::otherGame(int gamePosition) {
    gotoBoard(gamePosition);
}

// --- buttons and keys ----------------------------------------------------------------------

void CbrGame::buttonCallBack(platform::MenuItem& sender) {
    // Most actions test the mode here and do not rely on their button being hidden. Those that use
    // the cursor without a test of their own also need a record, since Browsing is the mode after
    // a failed first load too.
    const bool browsing = mode_ == Mode::Browsing;
    const bool record = cursor_ != nullptr;
    switch (sender.tag()) {
        case kBackTag:
            onBack();
            break;
        case kMoreTag:
            if (browsing) openMorePanel();
            break;
        case kPlayTag:
            if (browsing && record) startAutoPlay();
            break;
        case kPreviousTag:
            if (browsing && record) stepPrevious();
            break;
        case kNextTag:
            if (browsing && record) stepNext();
            break;
        case kListsTag:
            setListsOpen(!lists_->isOpen());
            break;
        case kResearchTag:
            if (browsing && record) enterResearch();
            break;
        case kOpenNotesTag:
            if (browsing) setNotesOpen(true);
            break;
        case kCloseNotesTag:
            setNotesOpen(false);
            break;
        case kUndoAllTag:
            if (mode_ == Mode::Research && back(true) == 1) {
                ReDrawChesses();
                reDrawCurrentPos();
            }
            break;
        case kUndoOneTag:
            if (mode_ == Mode::Research) {
                backOnestep();
                ReDrawChesses();
                reDrawCurrentPos();
            }
            break;
        case kLeaveResearchTag:
            if (mode_ == Mode::Research) leaveResearch();
            break;
        case kStopTag:
            if (mode_ == Mode::AutoPlay) stopAutoPlay();
            break;
        default:
            break;
    }
}

// Undoes one layer for each press. With the notes and the lists both open while browsing, the
// first press closes the notes, the second the lists, and the third leaves the scene.
void CbrGame::onBack() {
    switch (mode_) {
        case Mode::Research:
            return leaveResearch();
        case Mode::AutoPlay:
            return stopAutoPlay();
        case Mode::MorePanel:
            more_->hide();
            mode_ = Mode::Browsing;
            return;
        case Mode::FinalDialog:
            return hideFinalDlg();
        case Mode::Browsing:
        case Mode::Loading:
            break;
    }
    if (notes_->isVisible()) return setNotesOpen(false);
    if (lists_->isOpen()) return setListsOpen(false);
    if (explorerPanel_->isOpen()) return setExplorerOpen(false);
    // Always a way out, even while the record is still on its way or could not be shown.
    stopStudyAids();
    go(app::scenes::kCbrMenu);
}

}  // namespace viewer
