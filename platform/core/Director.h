#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/EventDispatcher.h"
#include "platform/core/Geometry.h"
#include "platform/core/Resources.h"
#include "platform/core/View.h"

union SDL_Event;
struct SDL_Window;
struct SDL_Renderer;

namespace platform {

class Label;
class Node;
class Renderer;
class Scene;

// Asked of the GL context when the renderer runs on OpenGL; ignored by the software one.
struct GLContextAttributes {
    int red = 8, green = 8, blue = 8, alpha = 8;
    int depth = 24, stencil = 8;
    int multisampling = 0;
};

struct DirectorOptions {
    std::string title = "Tavlon";
    // The frame (window) size in pixels.
    int frameWidth = 320;
    int frameHeight = 480;
    bool hiddenWindow = false;
    bool resizable = true;
    // Where relative asset names are looked up, in order.
    std::vector<std::string> resourceRoots;
    GLContextAttributes gl;
};

// Owns the window, the renderer, the resources and the running scene, and drives the frame
// loop: frame hooks, scheduled callbacks, actions, drawing. Time is virtual: run() feeds it
// from the wall clock, tests step it with stepFrame() and advance().
class Director {
  public:
    // Null (with the reason in `error`) when SDL cannot give us a window and renderer.
    static std::unique_ptr<Director> create(const DirectorOptions& options,
                                            std::string* error = nullptr);
    // Use create(); the key keeps construction there.
    struct Key {
        explicit Key() = default;
    };
    explicit Director(Key);
    ~Director();
    Director(const Director&) = delete;
    Director& operator=(const Director&) = delete;

    // --- view -------------------------------------------------------------------------------
    void setDesignResolution(Size design, ResolutionPolicy policy);
    const View& view() const { return view_; }
    Size frameSize() const { return view_.frameSize(); }
    Size designSize() const { return view_.designSize(); }
    Size visibleSize() const { return view_.visibleSize(); }
    Vec2 visibleOrigin() const { return view_.visibleOrigin(); }
    // Resizes the window (and the frame).
    void setFrameSize(int width, int height);
    void setContentScaleFactor(float factor) { resources_.setContentScaleFactor(factor); }
    float contentScaleFactor() const { return resources_.contentScaleFactor(); }
    void setWindowTitle(std::string_view title);
    std::string windowTitle() const;
    Resources& resources() { return resources_; }

    // --- scenes -----------------------------------------------------------------------------
    // The first scene; later calls behave like replaceScene.
    void runWithScene(std::unique_ptr<Scene> scene);
    // The new scene takes over at the start of the next frame; the old one is then destroyed,
    // with everything it scheduled. Scenes are never stacked.
    void replaceScene(std::unique_ptr<Scene> scene);
    Scene* runningScene() const { return running_.get(); }

    // --- frame loop -------------------------------------------------------------------------
    void setAnimationInterval(double seconds);
    double animationInterval() const { return interval_; }
    void startAnimation() { animating_ = true; }
    void stopAnimation() { animating_ = false; }
    bool isAnimating() const { return animating_; }
    // Ends the loop: run() returns and the scene is torn down.
    void end();
    bool hasEnded() const { return ended_; }
    // Runs frames at the animation interval until end() or the window closes.
    int run();
    // One frame advancing virtual time by dt seconds; does nothing while the loop is stopped.
    void stepFrame(float dt);
    // Frames of the animation interval until `seconds` of virtual time have passed.
    void advance(double seconds);
    double virtualTime() const { return time_; }
    std::uint64_t frameCount() const { return frames_; }
    // Called at the start of every frame on the main thread, e.g. to deliver finished
    // network transfers. Hooks may add or remove hooks.
    using HookId = std::uint64_t;
    HookId addFrameHook(std::function<void()> hook);
    void removeFrameHook(HookId id);
    // Whether frames are drawn. Off, a frame still runs hooks, timers and actions but draws
    // nothing, which is all a headless run needs; screenshots still draw.
    void setRendering(bool on) { rendering_ = on; }
    bool isRendering() const { return rendering_; }
    // A corner line with the frame rate, the frame's work time and its draw calls.
    void setDisplayStats(bool on);
    bool isDisplayingStats() const { return statsLabel_ != nullptr; }
    // What the host does when the app goes to the background and comes back.
    void setLifecycleHandlers(std::function<void()> background, std::function<void()> foreground);

    // --- input ------------------------------------------------------------------------------
    // Desktop events: the left mouse button becomes touch 0, Escape and Backspace the back key.
    void handleEvent(const SDL_Event& event);
    // Touches at frame pixels (y down), as a touch screen reports them.
    void touchBegan(int id, Vec2 framePixel);
    void touchMoved(int id, Vec2 framePixel);
    void touchEnded(int id, Vec2 framePixel);
    void keyPressed(int keyCode);
    void keyReleased(int keyCode);

    // --- output -----------------------------------------------------------------------------
    // Draws the current frame and writes it as a PNG (atomically). False with a reason on error.
    bool saveScreenshot(const std::string& path, std::string* error = nullptr);
    Renderer& renderer() { return *renderer_; }
    // Draws the running scene without presenting it.
    void drawFrame();

    // Takes a node removed from a tree. Inside a frame or an event it lives until that ends.
    void release(std::unique_ptr<Node> node);

  private:
    struct SdlSession {
        SdlSession();
        ~SdlSession();
        bool ok = false;
    };
    struct WindowDeleter {
        void operator()(SDL_Window* w) const;
    };
    struct RendererDeleter {
        void operator()(SDL_Renderer* r) const;
    };
    // Nests frames and events; releases what was removed during them when the last one ends.
    class Busy {
      public:
        explicit Busy(Director& d) : d_(d) { ++d_.busy_; }
        ~Busy();
        Busy(const Busy&) = delete;
        Busy& operator=(const Busy&) = delete;

      private:
        Director& d_;
    };

    void swapScenes();
    void updateNodes(float dt);
    void syncFrameSize();
    Vec2 toDesign(Vec2 framePixel) const { return view_.frameToDesign(framePixel); }
    void teardownScene();
    void updateStats(double workSeconds);

    SdlSession sdl_;
    std::unique_ptr<SDL_Window, WindowDeleter> window_;
    std::unique_ptr<SDL_Renderer, RendererDeleter> sdlRenderer_;
    View view_;
    std::unique_ptr<Renderer> renderer_;
    Resources resources_;
    EventDispatcher dispatcher_;

    double interval_ = 1.0 / 60;
    bool animating_ = true;
    bool rendering_ = true;
    bool ended_ = false;
    double time_ = 0;
    std::uint64_t frames_ = 0;
    int busy_ = 0;
    std::vector<std::pair<HookId, std::shared_ptr<std::function<void()>>>> hooks_;
    HookId nextHook_ = 1;
    std::function<void()> onBackground_;
    std::function<void()> onForeground_;
    std::map<int, Vec2> touchStarts_;
    std::map<int, Vec2> touchLast_;
    std::vector<std::unique_ptr<Node>> released_;
    std::unique_ptr<Scene> running_;
    std::unique_ptr<Scene> pending_;
    std::unique_ptr<Label> statsLabel_;
    double statsSince_ = 0;  // virtual time of the last refresh
    double statsWork_ = 0;   // wall seconds spent in frames since then
    std::uint64_t statsFrames_ = 0;
};

}  // namespace platform
