#include "app/PopCreateDlg.h"

#include "app/core/AppContext.h"
#include "app/core/SceneBase.h"
#include "app/core/SceneNames.h"
#include "app/core/SettingsKeys.h"
#include "app/core/Toast.h"
#include "net/Answer.h"
#include "net/SignIn.h"
#include "platform/KeyValueStore.h"
#include "platform/core/Action.h"
#include "platform/core/Director.h"

namespace app {
namespace {

constexpr const char* kPopCancelled = "已注销！";
constexpr const char* kPopCancelRefused = "注销失败，请重新登录后再试";
constexpr const char* kPopCancelUnanswered = "网络连接失败，账号未注销";

// What this device holds of an account the server has deleted: the sign-in, and the solves
// and hints it noted for the account, which the endgame scenes would otherwise send again
// under the next sign-in and show as that user's progress.
void forgetAccount(platform::KeyValueStore& store) {
    net::forgetSignIn(store);
    for (std::string_view key : {keys::kGameStr, keys::kEndUnsent, keys::kEndHints})
        store.setString(key, "");
}

DialogParts popPartsOf(int type) {
    if (type == PopCreateDlg::kCancellation)
        return {type,
                {"btnBgGreen.png", "dlgBtnOK.png", PopCreateDlg::kConfirmTag},
                {"btnBgBrown.png", "dlgBtnCancel.png", PopCreateDlg::kCloseTag},
                std::nullopt};
    return {PopCreateDlg::kShare,
            {"btnBgGreen.png", "dlgBtnToSession.png", PopCreateDlg::kToSessionTag},
            {"btnBgYellow.png", "dlgBtnToTimeline.png", PopCreateDlg::kToTimelineTag},
            PopCreateDlg::kCloseTag};
}

}  // namespace

std::unique_ptr<PopCreateDlg> PopCreateDlg::create(AppContext& ctx, int type, int result) {
    std::unique_ptr<PopCreateDlg> dialog(new PopCreateDlg(ctx, type));
    dialog->setresult(result);
    return dialog;
}

PopCreateDlg::PopCreateDlg(AppContext& ctx, int type)
    : DialogFrame(ctx, popPartsOf(type)), type_(type) {}

void PopCreateDlg::buttonCallBack(platform::MenuItem& sender) {
    switch (sender.tag()) {
        case kCloseTag:
            // Once the account is gone, the way out is the login scene, not the page it left.
            if (cancel_ == Cancel::Idle) removeFromParent();
            break;
        case kToSessionTag:
            shareToFreinds(kSceneSession);
            break;
        case kToTimelineTag:
            shareToFreinds(kSceneTimeline);
            break;
        case kConfirmTag:
            cancelAccount();
            break;
        default:
            break;
    }
}

void PopCreateDlg::shareToFreinds(int scene) {
    ctx().wx().sendToFriend(ctx().store().getString(keys::kUname), ctx().config().sharePage, scene);
}

void PopCreateDlg::cancelAccount() {
    if (cancel_ != Cancel::Idle) return;
    cancel_ = Cancel::Asking;
    net::ServerApi::send(ctx().api().cancelAccount(), lifetime(),
                         [this](platform::HttpClient&, const platform::HttpResponse& response) {
                             onCancelAnswer(response);
                         });
}

void PopCreateDlg::onCancelAnswer(const platform::HttpResponse& response) {
    const net::Answer answer = net::Answer::read(response);
    if (!answer.accepted()) {
        cancel_ = Cancel::Idle;  // nothing changed: the user may try again or keep the account
        toast(answer.delivered() ? kPopCancelRefused : kPopCancelUnanswered);
        return;
    }
    cancel_ = Cancel::Done;
    forgetAccount(ctx().store());
    toast(kPopCancelled);
    runAction(platform::Sequence::create(platform::DelayTime::create(kLogoutDelay),
                                         platform::CallFunc::create([this] { onLogout(); })));
}

void PopCreateDlg::onLogout() {
    const SceneBase* running = ctx().runningScene();
    if (running == nullptr || !running->isLeaving()) ctx().go(scenes::kLogin);
}

void PopCreateDlg::toast(std::string_view text) {
    const VisibleArea area = VisibleArea::of(ctx().director());
    showToast(*this, ctx().resources(), text, {centre().x, area.height() / 3}, scale());
}

}  // namespace app
