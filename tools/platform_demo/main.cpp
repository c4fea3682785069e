// Shows the platform core at work in a window, or renders a few frames into a PNG:
//   platform_demo [--size WxH] [--frames N] [--screenshot out.png] [--assets DIR] [--stats]
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "DemoScene.h"
#include "platform/core/Director.h"
#include "platform/core/Log.h"

namespace {

// Defaults for a run without arguments. Empty strings mean that the option was not given, which
// later code tests with `empty()`.
struct Options {
    int width = 320;
    int height = 480;
    int frames = -1;  // until the window closes
    std::string screenshot;
    std::string assets;
    bool stats = false;
};

// Fills `o` from the command line and answers false for main to print the usage. A value option
// that comes last has no value, so it falls through to the final else and is refused like an
// unknown word. `--size 640x960` gives width 640 and height 960; a side below 1 is refused.
bool parse(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--size" && hasValue) {
            if (std::sscanf(argv[++i], "%dx%d", &o.width, &o.height) != 2 || o.width < 1 ||
                o.height < 1) {
                return false;
            }
        } else if (arg == "--frames" && hasValue) {
            o.frames = std::atoi(argv[++i]);
        } else if (arg == "--screenshot" && hasValue) {
            o.screenshot = argv[++i];
        } else if (arg == "--assets" && hasValue) {
            o.assets = argv[++i];
        } else if (arg == "--stats") {
            o.stats = true;
        } else {
            return false;
        }
    }
    // A screenshot needs a run that ends by itself, so a negative count is replaced here; a count
    // of 0 or more is kept.
    if (!o.screenshot.empty() && o.frames < 0) o.frames = 90;  // 1.5 s: the toast is showing
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!parse(argc, argv, options)) {
        std::fprintf(stderr,
                     "usage: platform_demo [--size WxH] [--frames N] [--screenshot out.png] "
                     "[--assets DIR] [--stats]\n");
        // Exit code 2 stands for a wrong command line, 1 for a failure while running.
        return 2;
    }
    platform::DirectorOptions d;
    d.frameWidth = options.width;
    d.frameHeight = options.height;
    d.hiddenWindow = !options.screenshot.empty();
    if (!options.assets.empty()) d.resourceRoots.push_back(options.assets);
    std::string error;
    auto director = platform::Director::create(d, &error);
    if (!director) {
        std::fprintf(stderr, "platform_demo: %s\n", error.c_str());
        return 1;
    }
    // The app's view set-up: a 320 x 480 design that covers the frame, content scale by height.
    director->setDesignResolution({320, 480}, platform::ResolutionPolicy::NoBorder);
    director->setContentScaleFactor(
        platform::contentScaleForFrameHeight(director->frameSize().height));
    director->setAnimationInterval(1.0 / 60);
    director->setDisplayStats(options.stats);
    auto scene = demo::DemoScene::createScene(*director);
    if (!scene) {
        std::fprintf(stderr, "platform_demo: the demo scene could not be built\n");
        return 1;
    }
    director->runWithScene(std::move(scene));
    // With a negative count the director runs its own loop and its result becomes the exit code. A
    // screenshot run does not come this way, because parse has given it a count.
    if (options.frames < 0) return director->run();
    // Steps by the fixed interval, not by measured time: 90 frames advance the scene by 90 / 60 =
    // 1.5 s however fast they are drawn, unless the director ends sooner.
    for (int i = 0; i < options.frames && !director->hasEnded(); ++i) {
        director->stepFrame(static_cast<float>(director->animationInterval()));
    }
    if (!options.screenshot.empty() && !director->saveScreenshot(options.screenshot, &error)) {
        std::fprintf(stderr, "platform_demo: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
