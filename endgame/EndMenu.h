#pragma once

#include <memory>
#include <string_view>

#include "app/core/SceneBase.h"
#include "endgame/ProgressSync.h"

namespace endgame {

// The six puzzle collections. Choosing one stores it ("endGamePid", "endGameName") and opens
// its level list; each button also says how many of its puzzles this device has solved.
class EndMenu : public app::SceneBase {
  public:
    using SceneBase::SceneBase;
    static constexpr int kBackTag = 7;

    static std::unique_ptr<app::SceneBase> createScene(app::AppContext& ctx);
    std::string_view className() const override;

  protected:
    void init() override;
    void onEnter() override;
    void buttonCallBack(platform::MenuItem& sender) override;
    void onBack() override;

  private:
    ProgressSync sync_{ctx().store(), ctx().api(), lifetime()};
};

}  // namespace endgame
