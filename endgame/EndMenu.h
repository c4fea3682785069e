#pragma once

#include <memory>
#include <string_view>

#include "endgame/EndgameScene.h"

namespace endgame {

// The six puzzle collections. Choosing one stores it ("endGamePid", "endGameName") and opens
// its level list; each button also says how many of its puzzles this device has solved.
class EndMenu : public EndgameScene {
  public:
    using EndgameScene::EndgameScene;
    static constexpr int kBackTag = 7;

    static std::unique_ptr<app::SceneBase> createScene(app::AppContext& ctx);
    std::string_view className() const override;

  protected:
    void init() override;
    void buttonCallBack(platform::MenuItem& sender) override;
    void onBack() override;
};

}  // namespace endgame
