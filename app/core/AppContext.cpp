/*
 * Ties the long-lived services together and switches scenes. A scene change goes through the
 * navigator, which builds the scene, and the director, which runs it; the name and origin are
 * remembered so the same scene can be built again. Messages and sign-in failures are posted as
 * jobs and reach a scene later, when the main thread is pumped.
 */
#include "app/core/AppContext.h"

#include "app/core/SceneBase.h"
#include "app/core/SceneNames.h"
#include "engine/AIModel.h"
#include "platform/core/Director.h"
#include "platform/core/Log.h"
#include "platform/http/HttpClient.h"

namespace app {

// The API client reads the address from the member config_, because parts.config has already been
// moved from.
AppContext::AppContext(Parts parts)
    : director_(parts.director),
      store_(parts.store),
      config_(std::move(parts.config)),
      sound_(parts.sound),
      host_(parts.host),
      api_(config_.serverBaseUrl, store_) {
    net::WXAPIManager::Services services{
        host_,
        store_,
        config_,
        [this] { go(scenes::kMainMenu); },
        [](std::string_view line) { platform::logLine(platform::LogLevel::Info, "wx", line); },
        // The host's thread may report a failure; scenes hear of it on the main thread.
        [this](net::SignInFailure why) {
            post([this, why] {
                // The handler is looked up when the job runs, not when the failure is reported, so
                // one cleared in between is not called.
                if (signInFailed_) signInFailed_(why);
            });
        },
    };
    wx_ = net::WXAPIManager::create(std::move(services));
}

AppContext::~AppContext() = default;

platform::Resources& AppContext::resources() const {
    return director_.resources();
}

engine::AIModel& AppContext::engine() {
    // Made on first use and kept, so later calls return the same engine.
    if (!engine_) engine_ = engine::AIModel::initAIModel();
    return *engine_;
}

void AppContext::go(std::string_view sceneName) {
    SceneBase* running = runningScene();
    // Copied into a string of its own because it is kept after the running scene has been
    // replaced; it is empty when no SceneBase is running.
    std::string from = running ? std::string(running->className()) : std::string();
    std::unique_ptr<SceneBase> next = navigator_.make(sceneName, *this, from);
    runningName_ = std::string(sceneName);
    runningFrom_ = std::move(from);
    director_.runWithScene(std::move(next));
}

void AppContext::rebuildRunningScene() {
    // Nothing has been started through go yet, so there is no scene to make again.
    if (runningName_.empty()) return;
    // The toast meant for the scene was shown already; a rebuild shows none.
    director_.replaceScene(navigator_.make(runningName_, *this, runningFrom_));
}

void AppContext::showMessage(std::string text) {
    // The text is moved into the job, which outlives this call. The toast goes to whichever scene
    // is running by then and is dropped if there is none.
    post([this, text = std::move(text)] {
        if (SceneBase* scene = runningScene()) scene->showToast(text);
    });
}

SceneBase* AppContext::runningScene() const {
    return dynamic_cast<SceneBase*>(director_.runningScene());
}

void AppContext::exitApp() {
    director_.end();
    wx_->eixtMyProg();
}

void AppContext::pumpMainThread() {
    // Finished requests are handled before the queue is drained, so jobs their handlers add to it
    // can run in the same pump.
    platform::HttpClient::dispatchCompleted();
    queue_.drain();
}

// True while a request, a sign-in, a queued job or the running scene's own work is still open; a
// scene that is not a SceneBase counts as not busy.
bool AppContext::waitingForOutside() const {
    if (platform::HttpClient::getInstance().pendingCount() > 0) return true;
    if (host_.signInUnderWay() || !queue_.empty()) return true;
    const SceneBase* scene = runningScene();
    return scene != nullptr && scene->isBusy();
}

}  // namespace app
