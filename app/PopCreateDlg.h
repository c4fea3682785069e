#pragma once

#include <memory>

#include "app/core/DialogFrame.h"
#include "platform/http/HttpRequest.h"

namespace app {

// The modal popup of the tab container and the account page: the share dialog (to a WeChat
// chat or the timeline; it stays open for more shares until closed) and the account
// cancellation confirmation. Cancelling asks the server to delete the account; only when it
// has done so does the dialog say so, forget the whole stored sign-in and, after a moment,
// open the login scene. A refusal or no answer says what went wrong and keeps the dialog.
class PopCreateDlg : public DialogFrame {
  public:
    static constexpr int kShare = 4;
    static constexpr int kCancellation = 6;
    static constexpr int kCloseTag = 56;
    static constexpr int kToSessionTag = 70;
    static constexpr int kToTimelineTag = 71;
    static constexpr int kConfirmTag = 72;
    // WeChat's two share targets.
    static constexpr int kSceneSession = 1;
    static constexpr int kSceneTimeline = 2;
    // How long "已注销！" shows before the login scene.
    static constexpr float kLogoutDelay = 1.5f;

    // A dialog of a type, not shown yet: the caller adds it to a scene.
    static std::unique_ptr<PopCreateDlg> create(AppContext& ctx, int type, int result);

    int gettype() const { return type_; }
    void settype(int type) { type_ = type; }
    int getresult() const { return result_; }
    void setresult(int result) { result_ = result; }

    void shareToFreinds(int scene);
    void onLogout();

  protected:
    void buttonCallBack(platform::MenuItem& sender) override;

  private:
    // Where a cancellation stands: a second tap waits for the first answer, and after
    // success nothing but the way to the login scene is left.
    enum class Cancel { Idle, Asking, Done };

    PopCreateDlg(AppContext& ctx, int type);
    void cancelAccount();
    void onCancelAnswer(const platform::HttpResponse& response);
    void toast(std::string_view text);

    int type_;
    int result_ = 0;
    Cancel cancel_ = Cancel::Idle;
};

}  // namespace app
