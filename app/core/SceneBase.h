#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "app/BoardProbe.h"
#include "app/core/AppContext.h"
#include "app/core/Layout.h"
#include "net/ServerApi.h"
#include "platform/controls/Menu.h"
#include "platform/core/Scene.h"
#include "platform/http/HttpRequest.h"

namespace app {

class NetFailDialog;

// What every scene of the app is built on. A scene gets the app context, builds all its
// nodes in its init step, sends its first request when it enters, and leaves by go(). The
// base binds request handlers, buttons and the back key to the scene: none of them runs once
// the scene is gone or has asked to be replaced, so a handler may replace its own scene and
// whatever else was due for it is dropped.
class SceneBase : public platform::Scene {
  public:
    using ResponseHandler = std::function<void(const platform::HttpResponse&)>;

    explicit SceneBase(AppContext& ctx);
    ~SceneBase() override;

    // Makes a scene of class S and runs its build step: what every createScene() returns.
    template <class S, class... Args>
    static std::unique_ptr<SceneBase> build(AppContext& ctx, Args&&... args) {
        std::unique_ptr<S> scene(new S(ctx, std::forward<Args>(args)...));
        static_cast<SceneBase&>(*scene).init();
        return scene;
    }

    // The class name the scene is registered and driven under ("LoginScene").
    virtual std::string_view className() const = 0;
    // The board on show, for scenes that show one; the scripted driver reads and taps it.
    virtual const BoardProbe* boardProbe() const { return nullptr; }
    // Whether the scene waits on its own work on another thread (an engine search); the
    // scripted driver lets no time pass while it does.
    virtual bool isBusy() const { return false; }
    // Whether the scene asked to be replaced; it takes no more input or answers.
    bool isLeaving() const { return leaving_; }

    void onEnter() override;
    // A toast on this scene, at the usual place (middle, a third up the screen).
    void showToast(std::string_view text);

  protected:
    // Builds every node of the scene (once, before it is shown); the first request goes out
    // when it enters.
    virtual void init() {}

    AppContext& ctx() const { return ctx_; }
    platform::Resources& res() const;
    platform::KeyValueStore& store() const { return ctx_.store(); }
    const net::ServerApi& api() const { return ctx_.api(); }
    // The visible area now (the layout helpers place against it).
    VisibleArea visible() const;
    // The scene scale s: what the scene computed, else "scaleX" from the store.
    float scale() const;
    void setScale(float s) { scale_ = s; }

    // Replaces this scene by a new one of that class; later calls are ignored.
    void go(std::string_view sceneName);
    void exitApp();

    // Sends a request whose handler runs on the main thread while this scene is on show.
    void send(net::ApiRequest request, ResponseHandler handler);
    template <class S>
    void send(net::ApiRequest request, void (S::*handler)(const platform::HttpResponse&)) {
        S* self = static_cast<S*>(this);
        send(std::move(request),
             [self, handler](const platform::HttpResponse& r) { (self->*handler)(r); });
    }
    // Like send(), but when no answer arrives the network failure dialog opens: retry sends
    // the same request again, exit ends the app. The handler sees only delivered answers.
    void sendOrOfferRetry(net::ApiRequest request, ResponseHandler handler);
    // The scene's network failure dialog, made hidden on first use (retry and exit tags as
    // the scene's table gives them).
    NetFailDialog& netFailDialog(int retryTag = 63, int exitTag = 64);

    // A button of the scene's one dispatcher: the menu item calls buttonCallBack with itself.
    platform::MenuItemSprite* addButton(platform::Menu& menu, std::string_view frame, int tag,
                                        platform::Vec2 at, float scale);
    virtual void buttonCallBack(platform::MenuItem& /*sender*/) {}
    // Key releases; the default sends the back key (Escape or Backspace) to onBack().
    virtual void onKeyReleased(int keyCode);
    virtual void onBack() {}

  private:
    AppContext& ctx_;
    float scale_ = 0;
    bool leaving_ = false;
    NetFailDialog* netFail_ = nullptr;
};

}  // namespace app
