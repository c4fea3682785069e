#pragma once

#include <functional>
#include <memory>
#include <string>

#include "app/core/AppContext.h"
#include "platform/core/Director.h"
#include "platform/http/HttpRequest.h"

namespace app {

// The application object: it sets the screen up (design size, crop-to-fill, the content
// scale of the frame height, the matching picture set), chooses the first scene from the
// stored sign-in, refreshes that sign-in at launch, and follows the window when it is
// resized or the app goes to the background.
class AppShell {
  public:
    static constexpr platform::Size kDesignSize{320, 480};

    // What the app does before its window exists: marks that the tab container is not on
    // show and gives the GL attributes to ask for.
    static platform::GLContextAttributes beforeView(platform::KeyValueStore& store);

    // `assetRoot` is the large picture set with the font and sounds; the smaller sets sit
    // beside it as "<folder>-medium" and "<folder>-small". `registerScenes` registers every
    // scene folder's scenes.
    AppShell(AppContext::Parts parts, std::string assetRoot,
             const std::function<void(Navigator&)>& registerScenes);
    ~AppShell();
    AppShell(const AppShell&) = delete;
    AppShell& operator=(const AppShell&) = delete;

    // The launch sequence: the screen, then the login scene, or the splash while the stored
    // sign-in is refreshed. Returns true.
    bool applicationDidFinishLaunching();
    void applicationDidEnterBackground();
    void applicationWillEnterForeground();
    // Replaces the running scene by the main menu (the WeChat flow's end), or runs it first.
    void goMainMenu();

    AppContext& context() { return ctx_; }

    // The picture set a content scale uses, beside the large one at `assetRoot`.
    static std::string pictureSetFor(const std::string& assetRoot, float contentScale);

  private:
    void onHttpRequestCompleted(const platform::HttpResponse& response);
    void onSignInFailed(net::SignInFailure why);
    void openLoginWith(std::string_view toast);
    void applyFrameSize();
    void followFrameSize();

    platform::Director& director_;
    std::string assetRoot_;
    platform::Size appliedFrame_;
    AppContext ctx_;
    platform::Director::HookId hook_ = 0;
    double rebuildAt_ = -1;  // virtual time of a pending rebuild after a resize
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace app
