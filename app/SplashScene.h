#pragma once

#include <memory>
#include <string_view>

#include "app/core/SceneBase.h"

namespace app {

// On screen while a stored sign-in is refreshed at launch, and while a WeChat sign-in started
// then runs: the login background, the logo and a short line saying what happens. The back
// key leaves the app.
class SplashScene : public SceneBase {
  public:
    using SceneBase::SceneBase;
    static std::unique_ptr<SceneBase> createScene(AppContext& ctx);
    std::string_view className() const override;

    void setStatus(std::string_view text);

  protected:
    void onBack() override { exitApp(); }

    void init() override;

  private:
    platform::Label* status_ = nullptr;
};

}  // namespace app
