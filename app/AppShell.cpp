/*
 * Starts the app and steers it by the stored sign-in. The constructor wires up the scenes, the
 * sign-in failure handler and a frame hook; the launch then opens the login scene, or the splash
 * while the old open id is refreshed. The answer leads to the main menu, a WeChat login or the
 * login scene with a toast. On each frame the hook first delivers finished work, then checks for a
 * new frame size, which is applied at once and followed by a delayed rebuild.
 */
#include "app/AppShell.h"

#include "app/LoginScene.h"
#include "app/SignInTexts.h"
#include "app/SplashScene.h"
#include "app/core/SceneNames.h"
#include "app/core/SettingsKeys.h"
#include "net/SignIn.h"
#include "platform/core/Log.h"
#include "platform/core/StoreValues.h"
#include "platform/core/View.h"

namespace app {
namespace {

// A window being dragged to a new size sends many sizes; the scene is rebuilt once the size
// has held this long.
constexpr double kResizeSettle = 0.25;

}  // namespace

platform::GLContextAttributes AppShell::beforeView(platform::KeyValueStore& store) {
    store.setString(keys::kIsMain, "0");
    return platform::GLContextAttributes{};  // 8-8-8-8 colour, depth 24, stencil 8, no MSAA
}

// appliedFrame_ reads parts before ctx_ is moved from it. Members are initialised in declaration
// order, so ctx_ must stay declared after it.
AppShell::AppShell(AppContext::Parts parts, std::string assetRoot,
                   const std::function<void(Navigator&)>& registerScenes)
    : director_(parts.director),
      assetRoot_(std::move(assetRoot)),
      appliedFrame_(parts.director.frameSize()),
      ctx_(std::move(parts)) {
    if (registerScenes) registerScenes(ctx_.navigator());
    ctx_.setSignInFailedHandler([this](net::SignInFailure why) { onSignInFailed(why); });
    // The one place finished transfers and host callbacks reach the main thread.
    hook_ = director_.addFrameHook([this] {
        ctx_.pumpMainThread();
        followFrameSize();
    });
    director_.setLifecycleHandlers([this] { applicationDidEnterBackground(); },
                                   [this] { applicationWillEnterForeground(); });
}

AppShell::~AppShell() {
    // The hook and the handlers hold this, and the director is only referenced here, so they must
    // go before the shell does.
    director_.removeFrameHook(hook_);
    director_.setLifecycleHandlers(nullptr, nullptr);
}

std::string AppShell::pictureSetFor(const std::string& assetRoot, float contentScale) {
    if (contentScale <= 1.0f) return assetRoot + "-small";
    // The limit is strict: a scale equal to that of a frame 2048 high already gets the large set.
    if (contentScale < platform::contentScaleForFrameHeight(2048)) return assetRoot + "-medium";
    return assetRoot;
}

bool AppShell::applicationDidFinishLaunching() {
    director_.setWindowTitle("Tavlon");
    director_.setDisplayStats(false);
    director_.setAnimationInterval(1.0 / 60);
    director_.setDesignResolution(kDesignSize, platform::ResolutionPolicy::NoBorder);
    // Done before any go, so that the first scene already loads its pictures from the matching
    // set.
    applyFrameSize();

    platform::KeyValueStore& store = ctx_.store();
    const std::string openid = store.getString(keys::kOpenid);
    if (platform::getInt(store, keys::kLogout) == 1 || openid.empty()) {
        ctx_.go(scenes::kLogin);
        return true;
    }
    ctx_.go(scenes::kSplash);
    // alive_ dies with the shell, so the weak pointer gives send a way to tell that this is gone.
    net::ServerApi::send(ctx_.api().getOldToken(), std::weak_ptr<const void>(alive_),
                         [this](platform::HttpClient&, const platform::HttpResponse& response) {
                             onHttpRequestCompleted(response);
                         });
    return true;
}

void AppShell::onHttpRequestCompleted(const platform::HttpResponse& response) {
    switch (net::acceptSignIn(response, ctx_.store(), false)) {
        case net::SignInResult::NoAnswer:
            platform::logWarning("main",
                                 "the launch sign-in refresh got no answer: ", response.error);
            openLoginWith(kServerUnreachable);
            break;
        case net::SignInResult::Refused:
            // Another scene may be running when the answer comes; then the status is skipped but
            // the WeChat login still starts.
            if (auto* splash = dynamic_cast<SplashScene*>(ctx_.runningScene())) {
                splash->setStatus("正在通过微信登录…");
            }
            ctx_.wx().loginWX();
            break;
        case net::SignInResult::SignedIn:
            goMainMenu();
            break;
    }
}

void AppShell::goMainMenu() {
    ctx_.go(scenes::kMainMenu);
}

void AppShell::openLoginWith(std::string_view toast) {
    // The text is left in the context first, since the login scene that is to show it need not
    // exist yet.
    ctx_.setNextToast(std::string(toast));
    ctx_.go(scenes::kLogin);
}

// On the splash, or with no scene, a failure leads to the login scene; on the login scene it is
// reported in place; elsewhere it is ignored.
void AppShell::onSignInFailed(net::SignInFailure why) {
    const std::string_view text = signInFailureText(why);
    SceneBase* scene = ctx_.runningScene();
    if (scene == nullptr || scene->className() == scenes::kSplash) {
        openLoginWith(text);
    } else if (auto* login = dynamic_cast<LoginScene*>(scene)) {
        login->signInFailed(text);
    }
}

void AppShell::applicationDidEnterBackground() {
    director_.stopAnimation();
}

void AppShell::applicationWillEnterForeground() {
    director_.startAnimation();
}

void AppShell::applyFrameSize() {
    const platform::Size frame = director_.frameSize();
    appliedFrame_ = frame;
    const float factor = platform::contentScaleForFrameHeight(frame.height);
    director_.setContentScaleFactor(factor);
    // The matching set first; the large one after it also holds the font and the sounds.
    director_.resources().setSearchPaths({pictureSetFor(assetRoot_, factor), assetRoot_});
}

void AppShell::followFrameSize() {
    if (director_.frameSize() != appliedFrame_) {
        // The view re-applies crop-to-fill by itself; the content scale and the pictures
        // follow the new height, and the scene is laid out again once the size holds.
        applyFrameSize();
        // Each new size moves the deadline: changes at 1.0 s and 1.1 s give one rebuild, due at
        // 1.35 s.
        rebuildAt_ = director_.virtualTime() + kResizeSettle;
        return;
    }
    if (rebuildAt_ >= 0 && director_.virtualTime() >= rebuildAt_) {
        rebuildAt_ = -1;
        ctx_.rebuildRunningScene();
    }
}

}  // namespace app
