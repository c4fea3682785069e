#pragma once

// An app on a hidden window with the generated pictures, an in-memory settings store and a
// host that records what it is asked and answers only when the test says so.

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/AppScenes.h"
#include "app/AppShell.h"
#include "app/core/SceneBase.h"
#include "platform/audio/SoundPlayer.h"
#include "platform/core/Director.h"
#include "platform/http/HttpClient.h"

namespace app::testing {

// One mutex guards the recorded calls and the registered callbacks, so the app may call from
// another thread while the test counts.
class FakeHost final : public platform::HostBridge {
  public:
    // Keeps the method name only and returns at once. A result that the app awaits comes later,
    // when the test calls callBack.
    platform::HostCallStatus callStatic(std::string_view, std::string_view method, std::string_view,
                                        std::span<const platform::HostArg>) override {
        std::lock_guard lock(mutex_);
        calls_.emplace_back(method);
        return answer;
    }
    // A second registration under the same name replaces the first.
    void registerNative(std::string_view name, NativeCallback callback) override {
        std::lock_guard lock(mutex_);
        natives_[std::string(name)] = std::move(callback);
    }
    // The callback is copied under the lock and run after it is released: one that calls the host
    // again would otherwise block on the same mutex. A name never registered makes at() throw.
    void callBack(const std::string& name, std::vector<std::string> args) {
        NativeCallback callback;
        {
            std::lock_guard lock(mutex_);
            callback = natives_.at(name);
        }
        callback(args);
    }
    int count(std::string_view method) {
        std::lock_guard lock(mutex_);
        int n = 0;
        for (const auto& call : calls_) n += call == method;
        return n;
    }

    // Returned by every callStatic until the test changes it, so set it before the call it is
    // meant for.
    platform::HostCallStatus answer = platform::HostCallStatus::Ok;

  private:
    std::mutex mutex_;
    std::vector<std::string> calls_;
    std::map<std::string, NativeCallback> natives_;
};

class AppFixture : public ::testing::Test {
  protected:
    // The final 0 keeps a value already in the environment, so a run can still pick another video
    // driver.
    void SetUp() override { setenv("SDL_VIDEODRIVER", "dummy", 0); }
    void TearDown() override {
        // The shell goes before the shared HTTP client, and the next test does not inherit this
        // one's client.
        shell_.reset();
        platform::HttpClient::destroyInstance();
    }

    // The app at a frame size, not launched yet.
    void makeApp(int width = 540, int height = 960, net::NetConfig config = {}) {
        platform::DirectorOptions options;
        options.gl = AppShell::beforeView(store_);  // as the program does, before the window
        options.frameWidth = width;
        options.frameHeight = height;
        options.hiddenWindow = true;
        std::string error;
        director_ = platform::Director::create(options, &error);
        // A failed assertion leaves this function only, with shell_ still null.
        ASSERT_TRUE(director_) << error;
        director_->setRendering(false);
        shell_ = std::make_unique<AppShell>(
            AppContext::Parts{*director_, store_, std::move(config), sound_, host_},
            TAVLON_ASSET_DIR, &app::registerScenes);
    }
    void launch(int width = 540, int height = 960, net::NetConfig config = {}) {
        makeApp(width, height, std::move(config));
        if (shell_) shell_->applicationDidFinishLaunching();
        frames(1);
    }

    AppContext& ctx() { return shell_->context(); }
    SceneBase* scene() { return ctx().runningScene(); }
    std::string sceneName() { return scene() ? std::string(scene()->className()) : ""; }
    void frames(int n) {
        // Each step is a sixtieth of a second of app time, however long it really takes: 60 frames
        // are one second.
        for (int i = 0; i < n; ++i) director_->stepFrame(1.0f / 60);
    }
    // Frames until `done`, pumping real time for the network.
    bool frameUntil(const std::function<bool()>& done, int limitMs = 10000) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
        // The condition is tested before the deadline and before any frame, so one that already
        // holds returns true without moving the app.
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            director_->stepFrame(1.0f / 60);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    // Takes design coordinates and turns them into frame pixels, which the director expects. The
    // frame between press and release lets the app see the finger down before it lifts.
    void tap(platform::Vec2 design) {
        const platform::Vec2 px = director_->view().designToFrame(design);
        director_->touchBegan(0, px);
        frames(1);
        director_->touchEnded(0, px);
        frames(1);
    }

    platform::MemoryStore store_;
    platform::SoundPlayer sound_;
    FakeHost host_;
    std::unique_ptr<platform::Director> director_;
    std::unique_ptr<AppShell> shell_;
};

}  // namespace app::testing
