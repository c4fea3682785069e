#pragma once

#include <memory>
#include <string_view>

#include "app/core/SceneBase.h"

namespace app {

// The scene shown when no usable sign-in is stored: the WeChat login button behind the
// agreement tick box, links to the service agreement and the privacy policy, and on the
// very first run a notice the user must accept. A sign-in that fails shows the login button
// again with a toast saying what failed.
class LoginScene : public SceneBase {
  public:
    using SceneBase::SceneBase;
    // Button tags.
    static constexpr int kLoginTag = 1;
    static constexpr int kAgreementTag = 4;
    static constexpr int kPolicyTag = 5;
    static constexpr int kAcceptTag = 6;
    static constexpr int kDeclineTag = 7;
    static constexpr int kTickTag = 8;
    // How long a sign-in may go unanswered before the button comes back.
    static constexpr float kSignInPatience = 60;

    static std::unique_ptr<SceneBase> createScene(AppContext& ctx);
    std::string_view className() const override;

    // A sign-in this scene started stopped short: the button comes back with `why`.
    void signInFailed(std::string_view why);

  protected:
    void buttonCallBack(platform::MenuItem& sender) override;
    void onBack() override { exitApp(); }

    void init() override;

  private:
    void buildNotice(platform::Vec2 c, float s);
    void menuLoginCallback();
    void onHttpRequestCompleted(const platform::HttpResponse& response);
    void toggleTick();
    void openDocument(std::string_view scene);

    platform::Sprite* tick_ = nullptr;
    platform::MenuItem* loginButton_ = nullptr;
    platform::Node* notice_ = nullptr;
    int agreed_ = 0;
};

}  // namespace app
