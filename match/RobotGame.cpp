#include "match/RobotGame.h"

#include "app/board/BoardView.h"
#include "app/core/SceneNames.h"
#include "app/core/SettingsKeys.h"
#include "platform/core/Director.h"
#include "platform/core/Resources.h"
#include "platform/core/StoreValues.h"

namespace match {
namespace {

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

void RobotGame::init() {
    const Table t = buildTable("AI辅助学习");
    buildButtons(t.centre, t.background, t.boardHeight);
    startController(*turn_, *soundIndicator_);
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
    board().setTurned(userSide_ == board::kBlack);
    controller().NewRound(setup);
    showGameLabel();
}

void RobotGame::showGameLabel() {
    std::string text = "水平：";
    text += levelCaption(level_);
    text += userSide_ == board::kBlack ? "　执黑" : "　执红";
    gameLabel().setString(text);
}

void RobotGame::buttonCallBack(platform::MenuItem& sender) {
    const int tag = sender.tag();
    const GameState state = game().state();
    switch (tag) {
        case kBackTag:
            if (state == GameState::Playing || state == GameState::Thinking)
                leaveTo(app::scenes::kMainMenu);
            break;
        case kNewTag:
            if (state == GameState::Playing) createAiDlg();
            break;
        case kUndoTag:
            if (state == GameState::Playing) controller().moveback_piece();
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

void RobotGame::onBack() {
    leaveTo(app::scenes::kMainMenu);
}

}  // namespace match
