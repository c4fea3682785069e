#pragma once

#include <memory>
#include <optional>
#include <string_view>

#include "match/EngineGameScene.h"

namespace match {

// A whole game against the engine from the standard start position: the board, a row of
// buttons (new game, undo, the sound switch, exit), the settings dialog where the user picks
// a side and the engine's level before a new game, and the result dialog. The side is kept
// in the settings store; the game starts at once, at level 4 ("入门").
class RobotGame : public EngineGameScene {
  public:
    using EngineGameScene::EngineGameScene;
    // Button tags: the scene's buttons, the settings dialog and its two popups, the result.
    static constexpr int kBackTag = 1;
    static constexpr int kNewTag = 3;
    static constexpr int kUndoTag = 4;
    static constexpr int kSoundTag = 5;
    static constexpr int kExitTag = 6;
    static constexpr int kRedRowTag = 7;
    static constexpr int kLevelRowTag = 8;
    static constexpr int kSettingsOkTag = 9;
    static constexpr int kPickUserTag = 11;    // red is played by the user ("棋手")
    static constexpr int kPickEngineTag = 12;  // red is played by the engine ("电脑")
    static constexpr int kFirstLevelTag = 13;  // 13..18: levels 2..7
    static constexpr int kResultOkTag = 21;
    static constexpr int kSettingsCloseTag = 22;
    static constexpr int kDialogZ = 2000;
    static constexpr int kDefaultLevel = 4;

    struct LevelChoice {
        std::string_view caption;
        int level;
    };
    static constexpr LevelChoice kLevels[] = {{"菜鸟", 2}, {"新手", 3}, {"入门", 4},
                                              {"业余", 5}, {"专业", 6}, {"大师", 7}};
    static std::string_view levelCaption(int level);

    static std::unique_ptr<app::SceneBase> createScene(app::AppContext& ctx);
    ~RobotGame() override;
    std::string_view className() const override;

    int userSide() const { return userSide_; }
    // The result dialog: the outcome's picture from the user's side and why the game ended.
    // The controller opens it when a game ends.
    void createFinalDlg(const GameEnd& end);

  protected:
    void init() override;
    void buttonCallBack(platform::MenuItem& sender) override;
    void onBack() override;
    void onGameEnd(const GameEnd& end) override { createFinalDlg(end); }
    bool takesBoardTaps() const override { return settings_ == nullptr && result_ == nullptr; }

  private:
    void buildButtons(platform::Vec2 bgAt, platform::Size bgSize, float boardHeight);
    void startGame();
    void showGameLabel();

    // The settings dialog (RobotDialogs.cpp).
    void createAiDlg();
    void closeAiDlg();
    void showPopup(platform::Node* popup);
    void pickSide(int userSide);
    void pickLevel(int index);
    void showDialogValues();
    void closeFinalDlg();

    platform::Sprite* turn_ = nullptr;
    platform::Sprite* soundIndicator_ = nullptr;
    platform::Node* settings_ = nullptr;
    platform::Node* sidePopup_ = nullptr;
    platform::Node* levelPopup_ = nullptr;
    platform::Label* redValue_ = nullptr;
    platform::Label* blackValue_ = nullptr;
    platform::Label* levelValue_ = nullptr;
    platform::Node* result_ = nullptr;

    int userSide_ = board::kRed;
    int level_ = kDefaultLevel;
    // What the settings dialog holds until its OK starts a game with it.
    int dialogSide_ = board::kRed;
    int dialogLevel_ = kDefaultLevel;
};

}  // namespace match
