#pragma once

// The app's shell and the scenes a benchmark registers, on a hidden window of the size given,
// against the game server at a base URL; frames are stepped by hand and timed. Header-only;
// link app_scenes.

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "app/AppShell.h"
#include "app/core/SceneBase.h"
#include "bench/support/Figures.h"
#include "platform/KeyValueStore.h"
#include "platform/audio/SoundPlayer.h"
#include "platform/core/Director.h"
#include "platform/http/HttpClient.h"

namespace tavlon_bench {

class HiddenApp {
  public:
    HiddenApp(int width, int height, const std::string& baseUrl,
              std::function<void(app::Navigator&)> registerScenes) {
        platform::DirectorOptions options;
        options.gl = app::AppShell::beforeView(store_);
        options.frameWidth = width;
        options.frameHeight = height;
        options.hiddenWindow = true;
        std::string error;
        director_ = platform::Director::create(options, &error);
        if (!director_) {
            std::fprintf(stderr, "no window: %s\n", error.c_str());
            std::exit(1);
        }
        net::NetConfig config;
        config.serverBaseUrl = baseUrl;
        shell_ = std::make_unique<app::AppShell>(
            app::AppContext::Parts{*director_, store_, config, sound_, host_}, TAVLON_ASSET_DIR,
            std::move(registerScenes));
        shell_->applicationDidFinishLaunching();
    }
    ~HiddenApp() {
        shell_.reset();
        platform::HttpClient::destroyInstance();
    }
    HiddenApp(const HiddenApp&) = delete;
    HiddenApp& operator=(const HiddenApp&) = delete;

    platform::KeyValueStore& store() { return store_; }
    platform::Director& director() { return *director_; }
    app::AppContext& context() { return shell_->context(); }
    app::SceneBase* scene() { return shell_->context().runningScene(); }

    // One frame of 1/60 s; how long it took.
    double frame() {
        const auto start = Clock::now();
        director_->stepFrame(1.0f / 60);
        return msSince(start);
    }

  private:
    platform::MemoryStore store_;
    platform::SoundPlayer sound_;
    NoHost host_;
    std::unique_ptr<platform::Director> director_;
    std::unique_ptr<app::AppShell> shell_;
};

}  // namespace tavlon_bench
