#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "app/core/MainQueue.h"
#include "app/core/Navigator.h"
#include "app/core/TrackedHost.h"
#include "net/NetConfig.h"
#include "net/ServerApi.h"
#include "net/WXAPIManager.h"
#include "platform/HostBridge.h"
#include "platform/KeyValueStore.h"

namespace platform {
class Director;
class Resources;
class SoundPlayer;
}  // namespace platform

namespace engine {
class AIModel;
}

namespace app {

class SceneBase;

// Everything a scene may use, made once at start and handed to every scene: the director
// and its resources, the settings store, the game-server requests, sound, the host and the
// WeChat bridge, the engine, and the way to the next scene. Main thread only, except post().
class AppContext {
  public:
    struct Parts {
        platform::Director& director;
        platform::KeyValueStore& store;
        net::NetConfig config;
        platform::SoundPlayer& sound;
        platform::HostBridge& host;
    };

    explicit AppContext(Parts parts);
    ~AppContext();
    AppContext(const AppContext&) = delete;
    AppContext& operator=(const AppContext&) = delete;

    platform::Director& director() const { return director_; }
    platform::Resources& resources() const;
    platform::KeyValueStore& store() const { return store_; }
    const net::NetConfig& config() const { return config_; }
    const net::ServerApi& api() const { return api_; }
    platform::SoundPlayer& sound() const { return sound_; }
    // The host as scenes call it (share, rate, exit), through the WeChat bridge's methods.
    net::WXAPIManager& wx() const { return *wx_; }
    // How often a host method was called so far (what the scripted driver checks).
    int hostCallCount(std::string_view method) const { return host_.callCount(method); }
    Navigator& navigator() { return navigator_; }
    // The search engine, prepared on first use (its tables take a moment to build).
    engine::AIModel& engine();

    // Replaces the running scene by a new one of that class (runs it when none runs yet).
    // Unknown names open the placeholder that says the feature is coming.
    void go(std::string_view sceneName);
    // Builds the running scene afresh (after the window changed size).
    void rebuildRunningScene();
    // The running scene, or null.
    SceneBase* runningScene() const;
    // A message the next scene shows as a toast once it is on screen.
    void setNextToast(std::string text) { nextToast_ = std::move(text); }
    // A toast on whatever scene is on show at the next frame; from any thread (the host
    // telling the user what a call did).
    void showMessage(std::string text);
    std::string takeNextToast() { return std::exchange(nextToast_, {}); }

    // Stops the frame loop, then asks the host to close the app.
    void exitApp();

    // Runs `task` on the main thread at the start of the next frame; from any thread.
    void post(std::function<void()> task) { queue_.post(std::move(task)); }
    // Called by the frame loop: delivers finished transfers and posted work.
    void pumpMainThread();

    // Who hears of a WeChat sign-in that stopped short (on the main thread).
    void setSignInFailedHandler(std::function<void(net::SignInFailure)> handler) {
        signInFailed_ = std::move(handler);
    }
    // Whether the app waits on something outside its frame loop: a network transfer, the
    // host's sign-in, or work the running scene does on another thread (an engine search).
    bool waitingForOutside() const;

  private:
    platform::Director& director_;
    platform::KeyValueStore& store_;
    const net::NetConfig config_;
    platform::SoundPlayer& sound_;
    TrackedHost host_;
    net::ServerApi api_;
    Navigator navigator_;
    MainQueue queue_;
    std::shared_ptr<net::WXAPIManager> wx_;
    std::function<void(net::SignInFailure)> signInFailed_;
    std::unique_ptr<engine::AIModel> engine_;
    std::string nextToast_;
    // How the running scene was made, to make it again.
    std::string runningName_;
    std::string runningFrom_;
};

}  // namespace app
