/*
 * Runs one endgame puzzle from download to verdict. Entering the scene requests the stored puzzle
 * id; an accepted answer becomes puzzle_ and starts a round, and the end of the game or a draw
 * claim is turned into a verdict, a recorded solve and a dialog. The dialog's buttons then replay
 * the puzzle or look up the next one in the collection's list. Three members gate input
 * throughout: fetching_ while an answer is awaited, dialog_ while a dialog is open, and finished_
 * once an attempt's dialog was closed without a new round.
 */
#include "endgame/EndGame.h"

#include "app/board/BoardView.h"
#include "app/core/SceneNames.h"
#include "app/core/SettingsKeys.h"
#include "endgame/Progress.h"
#include "match/GameEndText.h"
#include "net/Answer.h"
#include "platform/core/Log.h"
#include "platform/core/Resources.h"
#include "platform/core/StoreValues.h"

namespace endgame {
namespace {

constexpr std::string_view kNoNextText = "没有找到下一关信息！";
constexpr std::string_view kNoPuzzleText = "没有找到这一关";

// The row under the board, left to right, spread evenly over the background's middle; a
// button added here takes its place in the row (the buttons shrink when they would touch).
// Tag 0 is the turn indicator, a picture; the sound switch is a clear item over the sound
// indicator.
struct Slot {
    std::string_view frame;
    int tag;
    std::string_view name;
};
// The turn indicator has to stay first: buildButtons derives the scale of the buttons after it
// from its width.
constexpr Slot kRow[] = {
    {match::MatchScreen::kRedTurnFrame, 0, "turn"}, {"btnRetry.png", EndGame::kReplayTag, "replay"},
    {"btnRetract.png", EndGame::kUndoTag, "undo"},  {"btnDraw.png", EndGame::kDrawTag, "draw"},
    {"btnHint.png", EndGame::kHintTag, "hint"},     {"btnSnd.png", EndGame::kSoundTag, "sound"},
    {"btnExit.png", EndGame::kExitTag, "exit"},
};
constexpr float kRowSpan = 0.36f;  // the outer slots' centres, in background widths

// The user moves first, so the user's side names the side to move. A goal other than a win is
// shown as a draw.
std::string goalText(const Puzzle& p) {
    const std::string side = p.userSide() == board::kBlack ? "黑先" : "红先";
    return side + (p.goal() == Goal::Win ? "胜" : "和");
}

}  // namespace

std::unique_ptr<app::SceneBase> EndGame::createScene(app::AppContext& ctx) {
    return build<EndGame>(ctx);
}

EndGame::~EndGame() = default;

std::string_view EndGame::className() const {
    return app::scenes::kEndGame;
}

void EndGame::init() {
    res().addSpriteSheet("plist/ninebtn.plist");
    const Table t = buildTable(" ");
    board().showPosition(board::BoardGrid{}, board::kRed);  // empty until the puzzle comes
    gameLabel().setString(" ");
    // Must come before startController, which dereferences turn_ and soundIndicator_, both created
    // here.
    buildButtons(t.centre, t.background, t.boardHeight);
    netFailDialog(kRetryTag, kExitAppTag);
    startController(*turn_, *soundIndicator_);
    buildHint(t.centre, t.boardHeight);
}

void EndGame::buildButtons(platform::Vec2 bgAt, platform::Size bgSize, float ph) {
    platform::Resources& r = res();
    const float s = scale();
    const float bw = bgSize.width;
    const float rowY = bgAt.y - 0.62f * ph * s;
    auto* menu = addChild(platform::Menu::create(), 201);
    menu->setName("buttons");
    addButton(*menu, "btnback.png", kBackTag, {bgAt.x - 0.4f * bw * s, bgAt.y + 0.66f * ph * s}, s)
        ->setName("back");

    const std::size_t n = std::size(kRow);
    // Seven slots leave six gaps, so a step is 2 * 0.36 / 6 = 0.12 of the background's width.
    const float step = 2 * kRowSpan * bw / static_cast<float>(n - 1);
    float k = 1;  // the buttons' own scale, below 1 when the row is crowded
    for (std::size_t i = 0; i < n; ++i) {
        const platform::Vec2 at{bgAt.x + (-kRowSpan * bw + step * static_cast<float>(i)) * s, rowY};
        const Slot& slot = kRow[i];
        if (slot.tag == 0) {
            turn_ = app::addFrame(*this, r, slot.frame, {at, s, 200});
            turn_->setName(std::string(slot.name));
            const float width = turn_->contentSize().width;
            // Leaves a twentieth of each step as a gap. With a step of 60 and a picture 76 wide, k
            // is 57 / 76 = 0.75; a picture of 57 or less keeps its full size.
            if (width > 0) k = std::min(1.0f, 0.95f * step / width);
            turn_->setScale(k * s);
            continue;
        }
        // The indicator sits at depth 200, under the menu at 201, so the clear switch lies over
        // it.
        if (slot.tag == kSoundTag) {
            soundIndicator_ = app::addFrame(*this, r, kSoundOnFrame, {at, k * s, 200});
            soundIndicator_->setName("soundstate");
        }
        addButton(*menu, slot.frame, slot.tag, at, k * s)->setName(std::string(slot.name));
    }
}

void EndGame::onEnter() {
    EngineGameScene::onEnter();
    sync_.sendUnsent();
    getPageData(platform::getInt(store(), app::keys::kEndGameId), false);
}

// --- the puzzle -------------------------------------------------------------------------------

void EndGame::getPageData(int id, bool next) {
    // Set before the request goes out and cleared by the answer's handler; until then board taps,
    // replay, undo, hints and draw claims are refused.
    fetching_ = true;
    sendOrOfferRetry(api().getEndGameInfo(id), [this, id, next](const platform::HttpResponse& r) {
        onHttpRequestCompleted(r, id, next);
    });
}

// puzzle_ is replaced only after the answer was accepted and the puzzle could be read, so each
// early return leaves the former puzzle playable by replay.
void EndGame::onHttpRequestCompleted(const platform::HttpResponse& response, int id, bool next) {
    fetching_ = false;
    const net::Answer answer = net::Answer::read(response);
    // The server answers again: what it missed meanwhile goes now.
    sync_.sendUnsent();
    if (!answer.accepted()) {
        // What was on the board stays; replay sets it up again.
        showToast(next ? kNoNextText : kNoPuzzleText);
        return;
    }
    board::Parsed<Puzzle> read = Puzzle::read(answer.root());
    if (!read) {
        platform::logWarning("endgame", "puzzle ", id, " refused: ", read.error());
        showToast(read.error());
        return;
    }
    Puzzle p = std::move(read.value());
    // An answer without a usable id or collection takes the id that was asked for and the
    // collection chosen in the store.
    if (p.id <= 0) p.id = id;
    if (p.collection <= 0) p.collection = chosenCollection(store());
    puzzle_ = std::move(p);
    // onEnter reads this key, so coming back to the scene opens the puzzle last shown.
    platform::setInt(store(), app::keys::kEndGameId, puzzle_->id);
    showPuzzleLabels();
    NewRound();
}

void EndGame::showPuzzleLabels() {
    title().setString(puzzle_->name);
    std::string line = goalText(*puzzle_);
    if (puzzle_->level > 0) line = "第" + std::to_string(puzzle_->level) + "关　" + line;
    if (Progress::parse(store().getString(app::keys::kGameStr))
            .solved(puzzleCollection(), puzzle_->level))
        line += "　已过关";
    gameLabel().setString(line);
}

// Serves both a fresh puzzle and a replay. closeDialog also puts the state back to Playing, so it
// runs before the controller receives the position.
void EndGame::NewRound() {
    if (!puzzle_) return;
    finished_ = false;
    closeDialog();
    const int user = puzzle_->userSide();
    // A user who plays black sees the board turned.
    board().setTurned(user == board::kBlack);
    controller().NewRound({puzzle_->position.grid, puzzle_->position.turn, user, kLevel});
}

int EndGame::puzzleCollection() const {
    return puzzle_ && puzzle_->collection > 0 ? puzzle_->collection : chosenCollection(store());
}

// The collection's list is requested once and kept, so later calls go straight to goToNext.
void EndGame::nextPuzzle() {
    if (!puzzle_) return;
    if (collectionList_) {
        goToNext();
        return;
    }
    fetching_ = true;
    sendOrOfferRetry(api().getMyEndGameList(puzzleCollection()),
                     [this](const platform::HttpResponse& response) {
                         fetching_ = false;
                         sync_.sendUnsent();
                         const net::Answer answer = net::Answer::read(response);
                         if (!answer.accepted()) {
                             showToast(kNoNextText);
                             return;
                         }
                         collectionList_ = LevelList::read(answer.root());
                         goToNext();
                     });
}

// Needs both puzzle_ and collectionList_ to be set, which nextPuzzle sees to.
void EndGame::goToNext() {
    const std::optional<LevelRow> next = collectionList_->after(puzzle_->id, puzzle_->level);
    if (next) {
        getPageData(next->id, true);
        return;
    }
    const int solved =
        Progress::parse(store().getString(app::keys::kGameStr)).count(puzzleCollection());
    // A list with no places would otherwise count as complete, because 0 >= 0 holds.
    const bool all = solved >= collectionList_->places && collectionList_->places > 0;
    showToast(all ? "本组残局已全部完成！" : "这已是本组最后一关");
}

// --- play -------------------------------------------------------------------------------------

bool EndGame::takesBoardTaps() const {
    // finished_ is needed besides the dialog test: closing a dialog sets the state back to
    // Playing, and the final position would take moves again.
    return puzzle_ && !fetching_ && !finished_ && dialog_ == nullptr;
}

void EndGame::onGameEnd(const match::GameEnd& end) {
    if (!puzzle_) return;
    const Verdict verdict = verdictOf(end, puzzle_->userSide(), puzzle_->goal());
    // Recorded the moment it is solved: leaving by the back key with the dialog open keeps it.
    if (isSolved(verdict)) setMyGameLevel();
    const std::string why = match::endMessage(end, puzzle_->userSide());
    switch (verdict) {
        case Verdict::Won:
            createFinalDlg(true, why);
            break;
        case Verdict::Lost:
            createFinalDlg(false, why);
            break;
        case Verdict::DrawSolved:
            createDrawDlg(true, why);
            break;
        case Verdict::DrawFailed:
            createDrawDlg(false, why);
            break;
    }
}

// Relies on the caller having checked takesBoardTaps, which includes that a puzzle is loaded. A
// claim where a win is required ends the attempt as failed, while one refused because the engine
// can still attack lets the game go on.
void EndGame::onDrawButton() {
    switch (claimDraw(puzzle_->goal(), game().grid(), puzzle_->userSide())) {
        case DrawClaim::MustWin:
            controller().setState(match::GameState::Over);
            createDrawDlg(false, "此局须胜，求和不算过关");
            break;
        case DrawClaim::Granted:
            controller().setState(match::GameState::Over);
            setMyGameLevel();
            createDrawDlg(true, "对方已无进攻棋子，和棋");
            break;
        case DrawClaim::EngineCanWin:
            showToast("对方还有进攻棋子，不能求和");
            break;
    }
}

void EndGame::setMyGameLevel() {
    // Progress is kept by collection and level, so a puzzle without a positive level is not
    // recorded.
    if (!puzzle_ || puzzle_->level <= 0) return;
    sync_.recordSolved(puzzleCollection(), puzzle_->level, puzzle_->id);
    showPuzzleLabels();
}

// --- buttons ----------------------------------------------------------------------------------

void EndGame::buttonCallBack(platform::MenuItem& sender) {
    const int tag = sender.tag();
    const match::GameState state = game().state();
    const bool playing = state == match::GameState::Playing && dialog_ == nullptr;
    switch (tag) {
        case kBackTag:
        case kExitTag:
            // With a dialog open these buttons do nothing, whereas onBack leaves even then.
            if (dialog_ != nullptr) break;
            cancelHint();
            leaveTo(app::scenes::kEndLevel);
            break;
        case kReplayTag:
            if (playing && puzzle_ && !fetching_) NewRound();
            break;
        case kUndoTag:
            // Does not ask takesBoardTaps, which is false once finished_ is set. Undo is thus
            // still possible after a closed dialog, and a successful one reopens the attempt.
            if (playing && !fetching_ && controller().moveback_piece()) finished_ = false;
            break;
        case kSoundTag:
            if (dialog_ == nullptr) toggleSound();
            break;
        case kDrawTag:
            // A game that already has a result cannot be claimed as a draw as well.
            if (playing && takesBoardTaps() && !game().result()) onDrawButton();
            break;
        case kHintTag:
            if (playing && takesBoardTaps() && !game().result()) askHint();
            break;
        case kWinOkTag:
        case kDrawSolvedReplayTag:
        case kDrawFailedReplayTag:
        case kLossReplayTag:
            if (dialog_ == nullptr) break;
            // OK after a win leaves the final position on view and locked. The other three buttons
            // replay, and NewRound closes the dialog itself.
            if (tag == kWinOkTag) {
                closeDialog();
                finished_ = true;
            } else {
                NewRound();
            }
            break;
        case kWinNextTag:
        case kLossNextTag:
        case kDrawSolvedNextTag:
        case kDrawFailedNextTag:
            if (dialog_ == nullptr) break;
            closeDialog();
            // Keeps the board locked while the next puzzle is sought, and afterwards if there is
            // none; NewRound clears it when one arrives.
            finished_ = true;
            nextPuzzle();
            break;
        default:
            break;
    }
}

void EndGame::onBack() {
    cancelHint();
    leaveTo(app::scenes::kEndLevel);
}

}  // namespace endgame
