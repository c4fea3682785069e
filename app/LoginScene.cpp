/*
 * Takes the user from the login button to the main menu. With the box ticked, a tap hides the
 * button, starts a watchdog and then either refreshes the stored open id or starts a WeChat login.
 * Success opens the main menu; failures end in signInFailed, which stops the watchdog and shows
 * the button again. The hidden button is also the state that says a sign-in is under way, so
 * nothing else should hide or show it.
 */
#include "app/LoginScene.h"

#include "app/SignInTexts.h"
#include "app/core/SceneNames.h"
#include "app/core/SettingsKeys.h"
#include "net/SignIn.h"
#include "platform/core/Resources.h"
#include "platform/core/StoreValues.h"

namespace app {
namespace {

constexpr platform::Color4B kNoticeShade{166, 166, 166, 28};
constexpr int kNoticeZ = 200;
constexpr const char* kWatchdog = "signin-watchdog";

}  // namespace

std::unique_ptr<SceneBase> LoginScene::createScene(AppContext& ctx) {
    return build<LoginScene>(ctx);
}

std::string_view LoginScene::className() const {
    return scenes::kLogin;
}

void LoginScene::init() {
    store().setString(keys::kIsMain, "0");
    platform::Resources& r = res();
    r.addSpriteSheet("plist/ninebtn.plist");
    r.addSpriteSheet("plist/Chess-1.plist");
    const Backdrop bg =
        addBackdrop(*this, r, visible(), "background/bgLogin.jpg", "background/bigbackground.png");
    const platform::Vec2 c = bg.centre;
    const float s = bg.scale, bgH = bg.size.height;
    setScale(s);
    platform::setFloat(store(), keys::kScaleX, s);

    addFrame(*this, r, "logoImg.png", {offset(c, 0, bgH * s * 0.25f), s});
    addFrame(*this, r, "logoFont.png", {offset(c, 0, bgH * s * 0.01f), s});
    // The whole agreement row hangs on this point, in fractions of the strip's width. With aW 200
    // and s 1 the tick is 92 to the left, the agreement link 18 and the policy link 76 to the
    // right.
    const platform::Vec2 agreeAt = offset(c, 0, -bgH * s * 0.27f);
    const platform::Sprite* agreeBg = addFrame(*this, r, "agree_bg.png", {agreeAt, s});
    const float aW = agreeBg->contentSize().width;
    const platform::Vec2 tickAt = offset(agreeAt, -aW * s * 0.46f, 0);
    tick_ = addFrame(*this, r, "agree_no.png", {tickAt, s, 1});
    tick_->setName("tick");

    auto* menu = addChild(platform::Menu::create(), 3);
    loginButton_ = addButton(*menu, "loginWX.png", kLoginTag, offset(c, 0, -bgH * s * 0.12f), s);
    loginButton_->setName("login");
    addButton(*menu, "agree_btna.png", kAgreementTag, offset(agreeAt, aW * s * 0.09f, 0), s)
        ->setName("agreement");
    addButton(*menu, "agree_btnb.png", kPolicyTag, offset(agreeAt, aW * s * 0.38f, 0), s)
        ->setName("policy");
    // The tick sprite only shows the state; this button on the same spot takes the tap.
    addButton(*menu, "agree_btn.png", kTickTag, tickAt, s)->setName("tickbox");

    // Accepting the notice stores "1". Declining stores nothing, so the notice is built again the
    // next time.
    if (platform::getInt(store(), keys::kFirstLogin) == 0) buildNotice(c, s);
}

void LoginScene::buildNotice(platform::Vec2 c, float s) {
    platform::Resources& r = res();
    const VisibleArea area = visible();
    // L x M: the area the notice covers, which the pictures are placed against.
    const float L = area.width(), M = area.height();
    // Placed far above the scene's own menu, which sits at 3.
    notice_ = addChild(modalLayer(area, kNoticeShade), kNoticeZ);
    notice_->setName("notice");
    addFrame(*notice_, r, "popupbg.png", {c, s});
    addFrame(*notice_, r, "popuptext.png", {c, s});
    auto* menu = notice_->addChild(platform::Menu::create(), 1);
    addButton(*menu, "popupAgreeYes.png", kAcceptTag, offset(c, 0, -M * s * 0.16f), s)
        ->setName("accept");
    addButton(*menu, "popupAgreeNo.png", kDeclineTag, offset(c, 0, -M * s * 0.2f), s)
        ->setName("decline");
    // Shares the decline tag, so closing the notice leaves the app just as declining does.
    addButton(*menu, "popupClose.png", kDeclineTag, offset(c, L * s * 0.2f, M * s * 0.22f), s)
        ->setName("close");
    addButton(*menu, "popupAgreement.png", kAgreementTag, offset(c, L * s * 0.035f, -M * s * 0.12f),
              s)
        ->setName("agreement");
    addButton(*menu, "popupPolicy.png", kPolicyTag, offset(c, -L * s * 0.07f, -M * s * 0.12f), s)
        ->setName("policy");
}

void LoginScene::buttonCallBack(platform::MenuItem& sender) {
    switch (sender.tag()) {
        case kLoginTag:
            menuLoginCallback();
            break;
        case kAgreementTag:
            openDocument(scenes::kAgreement);
            break;
        case kPolicyTag:
            openDocument(scenes::kPolicy);
            break;
        case kAcceptTag:
            store().setString(keys::kFirstLogin, "1");
            if (notice_ != nullptr) {
                removeChild(notice_);
                // The node is gone after the removal, so the pointer is cleared to keep a second
                // accept from using it.
                notice_ = nullptr;
            }
            break;
        case kDeclineTag:
            exitApp();
            break;
        case kTickTag:
            toggleTick();
            break;
        default:
            break;
    }
}

void LoginScene::openDocument(std::string_view scene) {
    // DocumentScreen::onBack reads this to return here instead of to the tab container.
    store().setString(keys::kFrom, keys::kFromLogin);
    go(scene);
}

void LoginScene::toggleTick() {
    // The choice lives in the scene and not in the store, so a newly built login scene starts
    // unticked.
    agreed_ = agreed_ == 1 ? 0 : 1;
    tick_->setSpriteFrame(res(), agreed_ == 1 ? "agree_yes.png" : "agree_no.png");
}

void LoginScene::menuLoginCallback() {
    const std::string openid = store().getString(keys::kOpenid);
    // Checked before anything is hidden or scheduled, so a refusal has nothing to undo.
    if (agreed_ != 1) {
        showToast("请勾选同意后才能登录！");
        return;
    }
    // Hidden until the sign-in ends, so a second tap cannot send a second request.
    loginButton_->setVisible(false);
    // Without this, a sign-in that never reports back would leave the button hidden for good. The
    // button is hidden and the timer set before the request starts, so that a failure reported
    // from within the call is not ignored and finds a timer to stop.
    scheduleOnce([this](float) { signInFailed(kSignInTimedOut); }, kSignInPatience, kWatchdog);
    if (openid.empty()) {
        ctx().wx().loginWX();
    } else {
        send(api().getOldToken(), &LoginScene::onHttpRequestCompleted);
    }
}

// A refusal keeps the button hidden and the watchdog running, so the one 60 s limit covers both
// the refresh and the WeChat login after it.
void LoginScene::onHttpRequestCompleted(const platform::HttpResponse& response) {
    switch (net::acceptSignIn(response, store(), true)) {
        case net::SignInResult::NoAnswer:
            signInFailed(kServerUnreachable);
            break;
        case net::SignInResult::Refused:
            // The stored open id is no longer good: sign in with WeChat afresh.
            ctx().wx().loginWX();
            break;
        case net::SignInResult::SignedIn:
            go(scenes::kMainMenu);
            break;
    }
}

void LoginScene::signInFailed(std::string_view why) {
    if (loginButton_->isVisible()) return;  // no sign-in of ours is under way
    // A failure after 10 s would otherwise leave the timer with 50 s to run for an attempt that
    // has ended.
    unschedule(kWatchdog);
    loginButton_->setVisible(true);
    showToast(why);
}

}  // namespace app
