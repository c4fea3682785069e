/*
 * Sets up a board scene for a game against the engine and connects touches, clock and sound switch
 * to the controller. buildTable() must run before startController(), which uses the board and the
 * scale set there. From then on a touch becomes a board cell and goes to the controller, the frame
 * clock drives the controller's delays and polling, and the controller reports back through the
 * match screen. Leaving ends the game before navigation starts.
 */
#include "match/EngineGameScene.h"

#include "app/board/BoardView.h"
#include "app/core/SettingsKeys.h"
#include "match/AIModelEngine.h"
#include "platform/core/Resources.h"
#include "platform/core/StoreValues.h"

namespace match {
namespace {

constexpr platform::Color4B kTitleColour{255, 243, 91, 255};
constexpr platform::Color4B kGameLabelColour{255, 236, 190, 255};
constexpr std::string_view kClockKey = "match";

}  // namespace

EngineGameScene::~EngineGameScene() = default;

const app::BoardProbe* EngineGameScene::boardProbe() const {
    return board_;
}

bool EngineGameScene::isBusy() const {
    // True only while the worker is computing; the pause before a search and the one before its
    // move is shown do not count.
    return game_ && game_->isSearching();
}

EngineGameScene::Table EngineGameScene::buildTable(std::string_view title) {
    platform::Resources& r = res();
    r.addSpriteSheet("plist/Chess-1.plist");
    r.addSpriteSheet("plist/Chess-3.plist");
    const app::Backdrop bg = app::addBackdrop(*this, r, visible(), "background/bkGame.jpg",
                                              "background/bigbackground.png");
    const platform::Vec2 c = bg.centre;
    const float s = bg.scale;
    // Stored on the scene because startController() reads it back to size the thinking sprite.
    setScale(s);

    auto board = app::BoardView::create(r, app::kMatchMarkers);
    board->setPlacement({c, s, false});
    // The scene owns the board from here on; board_ is only a pointer for later use.
    board_ = addChild(std::move(board), 1);
    board_->setName("board");
    const float ph = board_->geometry().pictureSize().height;
    // Heights are measured from the board's centre: with ph 1000 and s 0.5 the board's top is 250
    // up, the title 290 and the line below it 267.5.
    title_ = app::addLabel(*this, r, title, {8, kTitleColour},
                           {app::offset(c, 0, 0.58f * ph * s), s, 2});
    title_->setName("title");
    gameLabel_ = app::addLabel(*this, r, "", {7, kGameLabelColour},
                               {app::offset(c, 0, 0.535f * ph * s), s, 2});
    gameLabel_->setName("gamelabel");
    return {c, s, bg.size, ph};
}

void EngineGameScene::startController(platform::Sprite& turn, platform::Sprite& soundIndicator) {
    platform::Resources& r = res();
    const platform::Vec2 c = board_->geometry().placement().center;
    thinking_ = app::addFrame(*this, r, "thinking.png", {c, scale(), 300});
    thinking_->setName("thinking");
    thinking_->setVisible(false);

    platform::TouchListener touches;
    touches.onBegan = [this](const platform::Touch& t) { return onBoardTouch(t); };
    touches.swallowTouches = true;
    addTouchListener(std::move(touches));

    // The screen keeps references to the board and sprites, and its callbacks capture this scene,
    // so all of them must outlive it.
    screen_ = std::make_unique<MatchScreen>(MatchScreen::Parts{
        r, ctx().sound(), *board_, turn, *thinking_, [this](const GameEnd& end) { onGameEnd(end); },
        [this](std::string_view message) { showToast(message); }});
    screen_->preloadSounds();
    // The controller holds a reference to the screen, hence the screen is built first.
    game_ = std::make_unique<MatchController>(std::make_unique<AIModelEngine>(), *screen_);
    soundIndicator_ = &soundIndicator;
    // A stored 1 means muted; any other value leaves the sound on.
    const bool muted = platform::getInt(store(), app::keys::kSndOn) == 1;
    game_->setMuted(muted);
    soundIndicator_->setSpriteFrame(r, muted ? kSoundOffFrame : kSoundOnFrame);
    // Scheduled last, since the callback uses game_ without checking it.
    schedule([this](float dt) { game_->advance(dt); }, 0, std::string(kClockKey));
}

bool EngineGameScene::onBoardTouch(const platform::Touch& touch) {
    // Every touch that reaches the board is its own, even one it ignores.
    if (isLeaving() || !game_ || !takesBoardTaps()) return true;
    // A touch that hits no cell is dropped here, so the controller only gets cells the board
    // found.
    if (const auto cell = board_->cellAtWorld(touch.location)) game_->tapCell(cell->col, cell->row);
    return true;
}

void EngineGameScene::toggleSound() {
    const bool muted = !game_->muted();
    game_->setMuted(muted);
    soundIndicator_->setSpriteFrame(res(), muted ? kSoundOffFrame : kSoundOnFrame);
    store().setString(app::keys::kSndOn, muted ? "1" : "0");
}

void EngineGameScene::leaveTo(std::string_view scene) {
    if (game_) game_->leave();
    go(scene);
}

}  // namespace match
