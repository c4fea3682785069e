#pragma once

#include <memory>
#include <string_view>

#include "app/core/SceneBase.h"

namespace platform {
class WebView;
}

namespace app {

// A full-screen document held in the program: a top bar with the title and a back button
// over a web view with the page. Back returns to the login scene when "from" is "login",
// else to the tab container. The page shows 0.2 s after the screen, once it has settled.
class DocumentScreen : public SceneBase {
  public:
    static constexpr int kBackTag = 62;
    static constexpr float kRevealDelay = 0.2f;

  protected:
    DocumentScreen(AppContext& ctx, std::string_view title, std::string_view html);
    void init() override;
    void buttonCallBack(platform::MenuItem& sender) override;
    void onBack() override;

  private:
    std::string_view title_;
    std::string_view html_;
};

// The privacy policy, "隐私政策".
class Policy : public DocumentScreen {
  public:
    explicit Policy(AppContext& ctx);
    static std::unique_ptr<SceneBase> createScene(AppContext& ctx);
    std::string_view className() const override;
};

// The service agreement, "服务协议".
class Agreement : public DocumentScreen {
  public:
    explicit Agreement(AppContext& ctx);
    static std::unique_ptr<SceneBase> createScene(AppContext& ctx);
    std::string_view className() const override;
};

// The two documents, UTF-8 HTML with inline styles and no outside references.
std::string_view policyHtml();
std::string_view agreementHtml();

}  // namespace app
