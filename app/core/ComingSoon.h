#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "app/core/SceneBase.h"

namespace app {

// What a scene name opens while no folder has registered that scene yet: the feature's
// title, a line saying it is coming, and a back button (and the back key) to the scene it
// was opened from. The app stays usable while parts of it are still being built.
class ComingSoon : public SceneBase {
  public:
    static constexpr int kBackTag = 62;

    ComingSoon(AppContext& ctx, std::string wanted, std::string from);
    static std::unique_ptr<SceneBase> createScene(AppContext& ctx, std::string_view wanted,
                                                  std::string_view from);
    std::string_view className() const override;
    const std::string& wanted() const { return wanted_; }

    // The title users know a scene by ("残局过关" for "EndMenu").
    static std::string featureTitle(std::string_view sceneName);

  protected:
    void init() override;
    void buttonCallBack(platform::MenuItem& sender) override;
    void onBack() override;

  private:
    std::string wanted_;
    std::string from_;
};

}  // namespace app
