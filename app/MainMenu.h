#pragma once

#include <memory>
#include <string_view>

#include "app/core/SceneBase.h"

namespace app {

// The hub after every sign-in: the game-record library (through the tab container), play
// against the computer, endgame puzzles, and leaving the app through a confirmation dialog.
class MainMenu : public SceneBase {
  public:
    using SceneBase::SceneBase;
    static constexpr int kLibraryTag = 2;
    static constexpr int kRobotTag = 3;
    static constexpr int kEndgameTag = 4;
    static constexpr int kExitTag = 5;
    static constexpr int kExitYesTag = 6;
    static constexpr int kExitNoTag = 7;
    static constexpr int kExitDialogZ = 2000;

    static std::unique_ptr<SceneBase> createScene(AppContext& ctx);
    std::string_view className() const override;

    void createExitDlg();
    bool exitDialogOpen() const { return exitDlgOpen_ == 1; }

  protected:
    void buttonCallBack(platform::MenuItem& sender) override;
    void onBack() override;

    void init() override;

  private:
    void closeExitDlg();
    void addCaptionedButton(platform::Menu& menu, std::string_view frame, int tag,
                            platform::Vec2 at, float s, std::string_view caption, float fontSize,
                            platform::Color4B colour);

    int exitDlgOpen_ = 0;
    platform::Node* exitDlg_ = nullptr;
};

}  // namespace app
