#pragma once

#include <memory>
#include <string_view>

#include "app/core/SceneBase.h"
#include "match/MatchController.h"
#include "match/MatchScreen.h"

namespace app {
class BoardView;
}

namespace match {

// What every scene that plays the engine on a board builds and routes: the table (background,
// board, a title and a line under it), the thinking sprite, the board's touches, the match
// screen and the controller on the scene's frame clock, the sound switch (kept in "sndOn"),
// and leaving with the search stopped first. The scene adds its buttons (with the turn and
// sound indicators) between buildTable() and startController(), decides when the board takes
// taps, and opens its own dialog when a game ends.
class EngineGameScene : public app::SceneBase {
  public:
    using SceneBase::SceneBase;
    ~EngineGameScene() override;
    const app::BoardProbe* boardProbe() const override;
    bool isBusy() const override;

    const MatchController& game() const { return *game_; }

  protected:
    static constexpr std::string_view kSoundOnFrame = "btnSound.png";
    static constexpr std::string_view kSoundOffFrame = "btnMute.png";

    // Where the table went: the background's centre and the scene scale s (visible width /
    // background width), the background's own size and the board picture's height.
    struct Table {
        platform::Vec2 centre;
        float scale = 1;
        platform::Size background;
        float boardHeight = 0;
    };
    // The sheets, the background, the board (named "board") and the title; the line under the
    // title ("gamelabel") starts empty.
    Table buildTable(std::string_view title);
    // The thinking sprite, the board's touch listener, the screen and the controller (muted
    // as "sndOn" says, which the sound indicator then shows), and the controller's clock.
    void startController(platform::Sprite& turn, platform::Sprite& soundIndicator);

    // The controller's game ended: the scene's dialog.
    virtual void onGameEnd(const GameEnd& end) = 0;
    // Whether a touch on the board goes to the controller now; the scene's dialogs say no.
    virtual bool takesBoardTaps() const = 0;

    void toggleSound();
    // Stops and joins the search before the next scene is built: that one may start its own.
    void leaveTo(std::string_view scene);

    MatchController& controller() { return *game_; }
    app::BoardView& board() const { return *board_; }
    platform::Label& title() const { return *title_; }
    platform::Label& gameLabel() const { return *gameLabel_; }
    platform::Node& thinking() const { return *thinking_; }

  private:
    bool onBoardTouch(const platform::Touch& touch);

    app::BoardView* board_ = nullptr;
    platform::Label* title_ = nullptr;
    platform::Label* gameLabel_ = nullptr;
    platform::Node* thinking_ = nullptr;
    platform::Sprite* soundIndicator_ = nullptr;
    // The screen before the controller: the controller goes first and joins its worker
    // before anything the worker's answer would touch is gone.
    std::unique_ptr<MatchScreen> screen_;
    std::unique_ptr<MatchController> game_;
};

}  // namespace match
