/*
 * Gives scenes their shared handling of leaving, requests, retries, toasts, buttons and the back
 * key. The leaving_ flag ties these together: go and exitApp set it, and from then on key
 * releases, button taps, answers and further attempts to leave are ignored. Requests pass through
 * send, and sendOrOfferRetry adds the failure dialog on top of it.
 */
#include "app/core/SceneBase.h"

#include "app/core/NetFailDialog.h"
#include "app/core/SettingsKeys.h"
#include "app/core/Toast.h"
#include "platform/core/Director.h"
#include "platform/core/StoreValues.h"

namespace app {

SceneBase::SceneBase(AppContext& ctx) : ctx_(ctx) {
    platform::KeyListener keys;
    keys.onReleased = [this](int code) {
        if (!leaving_) onKeyReleased(code);
    };
    addKeyListener(std::move(keys));
}

SceneBase::~SceneBase() = default;

void SceneBase::onEnter() {
    platform::Scene::onEnter();
    // A message the scene before left for this one (why it had to come here).
    if (std::string toast = ctx_.takeNextToast(); !toast.empty()) showToast(toast);
}

platform::Resources& SceneBase::res() const {
    return ctx_.resources();
}

VisibleArea SceneBase::visible() const {
    return VisibleArea::of(ctx_.director());
}

float SceneBase::scale() const {
    // The scene's own scale wins; before it is set, the stored one is used, and 1 when that is not
    // positive.
    if (scale_ > 0) return scale_;
    const float stored = platform::getFloat(ctx_.store(), keys::kScaleX);
    return stored > 0 ? stored : 1.0f;
}

void SceneBase::go(std::string_view sceneName) {
    if (leaving_) return;
    // Set before the call, so that anything the context triggers on this scene meanwhile is
    // already ignored.
    leaving_ = true;
    ctx_.go(sceneName);
}

void SceneBase::exitApp() {
    if (leaving_) return;
    leaving_ = true;
    ctx_.exitApp();
}

void SceneBase::send(net::ApiRequest request, ResponseHandler handler) {
    // The client drops the answer once the scene is destroyed; the flag drops it from the
    // moment the scene asked to be replaced, which is a frame earlier.
    net::ServerApi::send(std::move(request), lifetime(),
                         [this, handler = std::move(handler)](platform::HttpClient&,
                                                              const platform::HttpResponse& r) {
                             if (!leaving_ && handler) handler(r);
                         });
}

void SceneBase::sendOrOfferRetry(net::ApiRequest request, ResponseHandler handler) {
    // The copy has to be made before the request is moved into send, or nothing would be left to
    // repeat.
    net::ApiRequest again = request;
    send(std::move(request), [this, again = std::move(again), handler = std::move(handler)](
                                 const platform::HttpResponse& response) {
        if (response.succeeded) {
            if (handler) handler(response);
            return;
        }
        // The handler is not called for a failed request. The retry holds its own copies of
        // request and handler, so it can fail and be offered again any number of times.
        netFailDialog().show([this, again, handler] { sendOrOfferRetry(again, handler); });
    });
}

NetFailDialog& SceneBase::netFailDialog(int retryTag, int exitTag) {
    // Built on first need and then reused, so the tags and the scale count only in the call that
    // creates it.
    if (netFail_ == nullptr) {
        netFail_ =
            addChild(NetFailDialog::create(ctx_, scale(), retryTag, exitTag), NetFailDialog::kZ);
    }
    return *netFail_;
}

void SceneBase::showToast(std::string_view text) {
    const VisibleArea area = visible();
    // The qualifier is needed because this method hides the free function of the same name. The
    // toast sits a third of the way up: 320 above the lower edge of an area 960 high.
    app::showToast(*this, res(), text, area.anchor(0.5f, 1.0f / 3), scale());
}

platform::MenuItemSprite* SceneBase::addButton(platform::Menu& menu, std::string_view frame,
                                               int tag, platform::Vec2 at, float s) {
    return addFrameItem(menu, res(), frame, tag, {at, s}, [this](platform::MenuItem& item) {
        // Checked at the tap, not when the button is made, so a second tap after the scene has
        // asked to leave does nothing.
        if (!leaving_) buttonCallBack(item);
    });
}

void SceneBase::onKeyReleased(int keyCode) {
    if (platform::isBackKey(keyCode)) onBack();
}

}  // namespace app
