#include "match/RobotGame.h"

#include "app/board/BoardView.h"
#include "app/core/SceneNames.h"
#include "app/core/SettingsKeys.h"
#include "match/AIModelEngine.h"
#include "platform/core/Director.h"
#include "platform/core/Resources.h"
#include "platform/core/StoreValues.h"

namespace match {
namespace {

constexpr platform::Color4B kTitleColour{255, 243, 91, 255};
constexpr platform::Color4B kGameLabelColour{255, 236, 190, 255};
constexpr std::string_view kSoundOnFrame = "btnSound.png";
constexpr std::string_view kSoundOffFrame = "btnMute.png";
constexpr std::string_view kClockKey = "match";

// The buttons of the row under the board, as fractions of the background's width.
struct RowButton {
    std::string_view frame;
    int tag;
    float x;
    std::string_view name;
};
constexpr RowButton kRow[] = {
    {"btnNew.png", RobotGame::kNewTag, -0.18f, "new"},
    {"btnRetract.png", RobotGame::kUndoTag, 0.0f, "undo"},
    {"btnSnd.png", RobotGame::kSoundTag, 0.18f, "sound"},
    {"btnExit.png", RobotGame::kExitTag, 0.36f, "exit"},
};

}  // namespace

std::string_view RobotGame::levelCaption(int level) {
    for (const LevelChoice& c : kLevels)
        if (c.level == level) return c.caption;
    return kLevels[2].caption;
}

std::unique_ptr<app::SceneBase> RobotGame::createScene(app::AppContext& ctx) {
    return build<RobotGame>(ctx);
}

RobotGame::~RobotGame() = default;

std::string_view RobotGame::className() const {
    return app::scenes::kRobotGame;
}

const app::BoardProbe* RobotGame::boardProbe() const {
    return board_;
}

bool RobotGame::isBusy() const {
    return game_ && game_->isSearching();
}

void RobotGame::init() {
    platform::Resources& r = res();
    r.addSpriteSheet("plist/Chess-1.plist");
    r.addSpriteSheet("plist/Chess-3.plist");
    const app::Backdrop bg = app::addBackdrop(*this, r, visible(), "background/bkGame.jpg",
                                              "background/bigbackground.png");
    const platform::Vec2 c = bg.centre;
    const float s = bg.scale;
    setScale(s);

    auto board = app::BoardView::create(r, app::kMatchMarkers);
    board->setPlacement({c, s, false});
    board_ = addChild(std::move(board), 1);
    board_->setName("board");
    const float ph = board_->geometry().pictureSize().height;
    app::addLabel(*this, r, "AI辅助学习", {8, kTitleColour},
                  {app::offset(c, 0, 0.58f * ph * s), s, 2});
    gameLabel_ = app::addLabel(*this, r, "", {7, kGameLabelColour},
                               {app::offset(c, 0, 0.535f * ph * s), s, 2});
    gameLabel_->setName("gamelabel");
    buildButtons(c, bg.size, ph);

    thinking_ = app::addFrame(*this, r, "thinking.png", {c, s, 300});
    thinking_->setName("thinking");
    thinking_->setVisible(false);

    platform::TouchListener touches;
    touches.onBegan = [this](const platform::Touch& t) { return onBoardTouch(t); };
    touches.swallowTouches = true;
    addTouchListener(std::move(touches));

    screen_ = std::make_unique<MatchScreen>(
        MatchScreen::Parts{r, ctx().sound(), *board_, *turn_, *thinking_,
                           [this](const GameEnd& end) { createFinalDlg(end); },
                           [this](std::string_view message) { showToast(message); }});
    screen_->preloadSounds();
    game_ = std::make_unique<MatchController>(std::make_unique<AIModelEngine>(), *screen_);
    const bool muted = platform::getInt(store(), app::keys::kSndOn) == 1;
    game_->setMuted(muted);
    soundIndicator_->setSpriteFrame(r, muted ? kSoundOffFrame : kSoundOnFrame);
    schedule([this](float dt) { game_->advance(dt); }, 0, std::string(kClockKey));

    userSide_ = platform::getInt(store(), app::keys::kUserSide) == 1 ? board::kBlack : board::kRed;
    level_ = kDefaultLevel;
    startGame();
}

void RobotGame::buildButtons(platform::Vec2 bgAt, platform::Size bgSize, float ph) {
    platform::Resources& r = res();
    const float s = scale();
    const float bw = bgSize.width;
    const float rowY = bgAt.y - 0.62f * ph * s;
    auto* menu = addChild(platform::Menu::create(), 201);
    menu->setName("buttons");
    addButton(*menu, "btnback.png", kBackTag, {bgAt.x - 0.4f * bw * s, bgAt.y + 0.66f * ph * s}, s)
        ->setName("back");
    turn_ = app::addFrame(*this, r, MatchScreen::kRedTurnFrame,
                          {{bgAt.x - 0.36f * bw * s, rowY}, s, 200});
    turn_->setName("turn");
    soundIndicator_ =
        app::addFrame(*this, r, kSoundOnFrame, {{bgAt.x + 0.18f * bw * s, rowY}, s, 200});
    soundIndicator_->setName("soundstate");
    for (const RowButton& b : kRow)
        addButton(*menu, b.frame, b.tag, {bgAt.x + b.x * bw * s, rowY}, s)
            ->setName(std::string(b.name));
}

void RobotGame::startGame() {
    MatchSetup setup;
    setup.userSide = userSide_;
    setup.level = level_;
    board_->setTurned(userSide_ == board::kBlack);
    game_->NewRound(setup);
    showGameLabel();
}

void RobotGame::showGameLabel() {
    std::string text = "水平：";
    text += levelCaption(level_);
    text += userSide_ == board::kBlack ? "　执黑" : "　执红";
    gameLabel_->setString(text);
}

bool RobotGame::onBoardTouch(const platform::Touch& touch) {
    // Every touch that reaches the board is its own, even one it ignores.
    if (isLeaving() || settings_ != nullptr || result_ != nullptr) return true;
    if (const auto cell = board_->cellAtWorld(touch.location)) game_->tapCell(cell->col, cell->row);
    return true;
}

void RobotGame::buttonCallBack(platform::MenuItem& sender) {
    const int tag = sender.tag();
    const GameState state = game_->state();
    switch (tag) {
        case kBackTag:
            if (state == GameState::Playing || state == GameState::Thinking)
                leaveTo(app::scenes::kMainMenu);
            break;
        case kNewTag:
            if (state == GameState::Playing) createAiDlg();
            break;
        case kUndoTag:
            if (state == GameState::Playing) game_->moveback_piece();
            break;
        case kSoundTag:
            if (state == GameState::Playing) toggleSound();
            break;
        case kExitTag:
            if (state == GameState::Playing) leaveTo(app::scenes::kMainMenu);
            break;
        case kRedRowTag:
            if (state == GameState::Settings) showPopup(sidePopup_);
            break;
        case kLevelRowTag:
            if (state == GameState::Settings) showPopup(levelPopup_);
            break;
        case kSettingsOkTag:
            if (state == GameState::Settings) {
                userSide_ = dialogSide_;
                level_ = dialogLevel_;
                store().setString(app::keys::kUserSide, userSide_ == board::kBlack ? "1" : "0");
                closeAiDlg();
                startGame();
            }
            break;
        case kSettingsCloseTag:
            if (state == GameState::Settings) closeAiDlg();
            break;
        case kPickUserTag:
        case kPickEngineTag:
            if (state == GameState::Choosing)
                pickSide(tag == kPickUserTag ? board::kRed : board::kBlack);
            break;
        case kResultOkTag:
            closeFinalDlg();
            break;
        default:
            if (tag >= kFirstLevelTag && tag < kFirstLevelTag + 6 && state == GameState::Choosing)
                pickLevel(tag - kFirstLevelTag);
            break;
    }
}

void RobotGame::toggleSound() {
    const bool muted = !game_->muted();
    game_->setMuted(muted);
    soundIndicator_->setSpriteFrame(res(), muted ? kSoundOffFrame : kSoundOnFrame);
    store().setString(app::keys::kSndOn, muted ? "1" : "0");
}

void RobotGame::leaveTo(std::string_view scene) {
    // The search stops and its worker is joined before the next scene is built: that one may
    // start a search of its own.
    game_->leave();
    go(scene);
}

void RobotGame::onBack() {
    leaveTo(app::scenes::kMainMenu);
}

}  // namespace match
