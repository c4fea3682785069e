/*
 * Owns the window, the renderer and the running scene, and drives the frames. run feeds stepFrame
 * with real time and advance with chosen virtual time; a frame swaps scenes, calls hooks, updates
 * nodes and then draws. A replacement scene waits in pending_ until the next frame begins. Nodes
 * let go while a Busy guard is alive collect in released_ and are destroyed when the outermost
 * guard ends, so code running inside a node does not lose it midway. end only sets a flag, and the
 * teardown follows from the loop.
 */
#include "platform/core/Director.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "platform/core/Label.h"
#include "platform/core/Log.h"
#include "platform/core/Node.h"
#include "platform/core/Renderer.h"
#include "platform/core/Scene.h"

namespace platform {

Director::SdlSession::SdlSession() {
    ok = SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) == 0;
    if (ok && TTF_Init() != 0) {
        // Undone here because the destructor does nothing when ok is false.
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER);
        ok = false;
    }
}

Director::SdlSession::~SdlSession() {
    if (!ok) return;
    TTF_Quit();
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER);
}

void Director::WindowDeleter::operator()(SDL_Window* w) const {
    SDL_DestroyWindow(w);
}
void Director::RendererDeleter::operator()(SDL_Renderer* r) const {
    SDL_DestroyRenderer(r);
}

Director::Busy::~Busy() {
    // Guards nest, and only the one that brings the count back to zero destroys anything.
    if (--d_.busy_ > 0) return;
    // Destroying a node can release others (a scene its whole tree), so drain until empty.
    while (!d_.released_.empty()) {
        // Moved out first, so that destructors adding to released_ do not alter the vector being
        // cleared. The loop then picks up what they added.
        auto batch = std::move(d_.released_);
        d_.released_.clear();
        batch.clear();
    }
}

std::unique_ptr<Director> Director::create(const DirectorOptions& options, std::string* error) {
    auto fail = [error](std::string why) -> std::unique_ptr<Director> {
        logError("director", why);
        if (error) *error = std::move(why);
        return nullptr;
    };
    auto d = std::make_unique<Director>(Key{});
    if (!d->sdl_.ok) return fail(std::string("SDL start-up failed: ") + SDL_GetError());
    // The attributes only count before the window exists.
    const GLContextAttributes& gl = options.gl;
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, gl.red);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, gl.green);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, gl.blue);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, gl.alpha);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, gl.depth);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, gl.stencil);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, gl.multisampling > 0 ? 1 : 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, gl.multisampling);
    Uint32 flags = options.hiddenWindow ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
    if (options.resizable) flags |= SDL_WINDOW_RESIZABLE;
    const int w = std::max(1, options.frameWidth);
    const int h = std::max(1, options.frameHeight);
    d->window_.reset(SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                      SDL_WINDOWPOS_CENTERED, w, h, flags));
    if (!d->window_) return fail(std::string("cannot open a window: ") + SDL_GetError());
    d->sdlRenderer_.reset(SDL_CreateRenderer(d->window_.get(), -1, 0));
    // The first attempt lets SDL choose a driver; the software renderer is the fallback when that
    // fails.
    if (!d->sdlRenderer_) {
        d->sdlRenderer_.reset(SDL_CreateRenderer(d->window_.get(), -1, SDL_RENDERER_SOFTWARE));
    }
    if (!d->sdlRenderer_) return fail(std::string("cannot create a renderer: ") + SDL_GetError());
    d->renderer_ = std::make_unique<Renderer>(d->sdlRenderer_.get(), d->view_);
    d->view_.setDesignResolution({static_cast<float>(w), static_cast<float>(h)},
                                 ResolutionPolicy::NoBorder);
    // Needs the renderer to exist, since the frame size is taken from its output.
    d->syncFrameSize();
    d->resources_.setSearchPaths(options.resourceRoots);
    return d;
}

Director::Director(Key) {}

Director::~Director() {
    // This guard ends with the destructor's body, before the members are destroyed, so the scene's
    // nodes go while the renderer and dispatcher still exist.
    Busy busy(*this);
    teardownScene();
}

void Director::teardownScene() {
    // Touches are cancelled while their nodes are still in the tree. director_ is cleared only
    // after exitTree, so code run on exit can still reach the director.
    dispatcher_.cancelAll();
    pending_.reset();
    if (running_) {
        running_->exitTree();
        running_->director_ = nullptr;
        released_.push_back(std::move(running_));
    }
}

// --- view ---------------------------------------------------------------------------------

void Director::syncFrameSize() {
    int w = 0, h = 0;
    // The output size is in pixels while the window size is in screen units, so the window is
    // asked only when the renderer gives no usable size.
    if (SDL_GetRendererOutputSize(sdlRenderer_.get(), &w, &h) != 0 || w <= 0 || h <= 0) {
        SDL_GetWindowSize(window_.get(), &w, &h);
    }
    view_.setFrameSize({static_cast<float>(w), static_cast<float>(h)});
}

void Director::setDesignResolution(Size design, ResolutionPolicy policy) {
    view_.setDesignResolution(design, policy);
}

void Director::setFrameSize(int width, int height) {
    SDL_SetWindowSize(window_.get(), std::max(1, width), std::max(1, height));
    syncFrameSize();
}

void Director::setWindowTitle(std::string_view title) {
    SDL_SetWindowTitle(window_.get(), std::string(title).c_str());
}

std::string Director::windowTitle() const {
    return SDL_GetWindowTitle(window_.get());
}

// --- scenes -------------------------------------------------------------------------------

void Director::runWithScene(std::unique_ptr<Scene> scene) {
    if (!scene) return;
    // With a scene already running or waiting, the call becomes a replacement and takes effect at
    // the next frame instead of at once.
    if (running_ || pending_) {
        replaceScene(std::move(scene));
        return;
    }
    Busy busy(*this);
    running_ = std::move(scene);
    // Set before enterTree, so that nodes can find the director as they enter.
    running_->director_ = this;
    running_->enterTree();
}

void Director::replaceScene(std::unique_ptr<Scene> scene) {
    if (!scene) return;
    Busy busy(*this);
    if (pending_) released_.push_back(std::move(pending_));  // replaced before it ever ran
    pending_ = std::move(scene);
}

void Director::swapScenes() {
    if (!pending_) return;
    dispatcher_.cancelAll();
    std::unique_ptr<Scene> old = std::move(running_);
    running_ = std::move(pending_);
    running_->director_ = this;
    // The new scene enters before the old one exits, and running_ already names the new one during
    // both. A replaceScene called while entering finds pending_ empty and waits for the next
    // frame.
    running_->enterTree();
    if (old) {
        old->exitTree();
        old->director_ = nullptr;
        released_.push_back(std::move(old));
    }
}

void Director::release(std::unique_ptr<Node> node) {
    if (!node) return;
    if (busy_ > 0) {
        released_.push_back(std::move(node));
    } else {
        node.reset();
    }
}

// --- frame loop ---------------------------------------------------------------------------

void Director::setAnimationInterval(double seconds) {
    // Up to 1000 frames per second; anything faster only burns the CPU.
    if (seconds > 0) interval_ = std::max(seconds, 1e-3);
}

void Director::end() {
    ended_ = true;
}

Director::HookId Director::addFrameHook(std::function<void()> hook) {
    const HookId id = nextHook_++;
    // Shared ownership lets the copy of the list made by stepFrame keep a function alive when its
    // hook removes itself during the call.
    hooks_.emplace_back(id, std::make_shared<std::function<void()>>(std::move(hook)));
    return id;
}

void Director::removeFrameHook(HookId id) {
    std::erase_if(hooks_, [id](const auto& h) { return h.first == id; });
}

void Director::setLifecycleHandlers(std::function<void()> background,
                                    std::function<void()> foreground) {
    onBackground_ = std::move(background);
    onForeground_ = std::move(foreground);
}

void Director::updateNodes(float dt) {
    if (!running_) return;
    struct Target {
        Node* node;
        std::weak_ptr<const void> lifetime;
    };
    // Collected before any callback runs, because callbacks may change the tree during the walk.
    // Nodes added meanwhile get their first update in the next frame.
    std::vector<Target> targets;
    running_->forEachInDrawOrder([&targets](Node& n) {
        if (n.hasTimersOrActions()) targets.push_back({&n, n.lifetime()});
    });
    // A callback may remove or destroy any node, itself included: check before each call.
    for (const Target& t : targets) {
        if (t.lifetime.expired() || !t.node->isRunning()) continue;
        t.node->updateTimers(dt);
        if (t.lifetime.expired() || !t.node->isRunning()) continue;
        t.node->updateActions(dt);
    }
}

void Director::stepFrame(float dt) {
    if (ended_) {
        Busy busy(*this);
        teardownScene();
        return;
    }
    if (!animating_) return;
    // Every ordered comparison with NaN is false, so the negated test catches it where dt < 0
    // would not.
    if (!(dt >= 0)) dt = 0;  // negative or NaN
    const auto began = std::chrono::steady_clock::now();
    Busy busy(*this);
    // Done first, so a new scene is updated and drawn in the same frame it enters.
    swapScenes();
    // Hooks may add or remove hooks, so the loop runs over a copy. An added one waits for the next
    // frame, and a removed one is skipped by the look-up below.
    const auto hooks = hooks_;
    for (const auto& [id, hook] : hooks) {
        const bool stillAdded = std::any_of(hooks_.begin(), hooks_.end(),
                                            [id = id](const auto& h) { return h.first == id; });
        if (stillAdded && *hook) (*hook)();
    }
    updateNodes(dt);
    time_ += dt;
    ++frames_;
    // A hook or a node may have called end during this frame, in which case nothing more is drawn.
    if (ended_) {
        teardownScene();
        return;
    }
    if (!rendering_) return;
    drawFrame();
    // Measured before presenting, so the time spent in SDL_RenderPresent is not counted as the
    // frame's work.
    updateStats(std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count());
    SDL_RenderPresent(sdlRenderer_.get());
}

void Director::advance(double seconds) {
    // Whole frames; the last one is shortened so virtual time lands exactly.
    double left = seconds;
    // The small margin ignores the crumbs that repeated subtraction leaves. At an interval of 0.25
    // s, advancing by 0.6 s makes steps of 0.25, 0.25 and 0.1. Pausing or ending stops the loop
    // early.
    while (left > 1e-9 && animating_ && !ended_) {
        const double dt = std::min(left, interval_);
        stepFrame(static_cast<float>(dt));
        left -= dt;
    }
}

void Director::drawFrame() {
    SDL_SetRenderDrawColor(sdlRenderer_.get(), 0, 0, 0, 255);
    SDL_RenderClear(sdlRenderer_.get());
    renderer_->resetStats();
    if (running_) running_->visit(*renderer_, Affine{}, Color3B{}, 1.0f);
    // Drawn after the scene so that it lies on top, and placed from the visible origin because the
    // design area may extend beyond the window.
    if (statsLabel_) {
        statsLabel_->setPosition(view_.visibleOrigin() + Vec2{4, 4});
        statsLabel_->visit(*renderer_, Affine{}, Color3B{}, 1.0f);
    }
}

int Director::run() {
    using Clock = std::chrono::steady_clock;
    auto last = Clock::now();
    while (!ended_) {
        SDL_Event event;
        while (SDL_PollEvent(&event)) handleEvent(event);
        if (ended_) break;
        if (!animating_) {
            // While paused, this sleeps until an event arrives or 100 ms pass. The null argument
            // leaves the event queued for the poll above, and resetting last keeps the pause out
            // of the next dt.
            SDL_WaitEventTimeout(nullptr, 100);
            last = Clock::now();
            continue;
        }
        const auto now = Clock::now();
        // A long stall (debugger, suspended laptop) must not fast-forward the scene.
        const double dt = std::min(std::chrono::duration<double>(now - last).count(), 0.25);
        last = now;
        stepFrame(static_cast<float>(dt));
        // Counted from the start of the frame, so its work is part of the interval: at 20 ms with
        // 5 ms of work the sleep is about 15 ms, and an overlong frame does not sleep.
        const auto next = now + std::chrono::duration<double>(interval_);
        std::this_thread::sleep_until(next);
    }
    // The scene is let go as run returns, rather than later with the director.
    Busy busy(*this);
    teardownScene();
    return 0;
}

}  // namespace platform
