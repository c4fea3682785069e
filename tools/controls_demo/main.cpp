// The controls demo: every control of platform/controls on one study-app screen.
//   controls_demo                      an interactive window
//   controls_demo --screenshot out.png [--tab 0-3] [--scroll percent] [--toast text]
#include <cstdio>
#include <cstdlib>
#include <string>

#include "DemoScene.h"
#include "platform/core/Director.h"

// Options are read in flag and value pairs, so a lone last argument is not looked at. The tab,
// scroll and toast values only take effect together with --screenshot; without it the window runs
// until the director returns. Exit codes are 2 for an unknown option and 1 when the director or
// the screenshot fails.
int main(int argc, char** argv) {
    std::string screenshot;
    int tab = 0;
    // A negative value means no scroll was asked for, since 0 is a valid percentage.
    float scroll = -1;
    std::string toast;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string flag = argv[i];
        if (flag == "--screenshot")
            screenshot = argv[i + 1];
        else if (flag == "--tab")
            tab = std::atoi(argv[i + 1]);
        else if (flag == "--scroll")
            scroll = static_cast<float>(std::atof(argv[i + 1]));
        else if (flag == "--toast")
            toast = argv[i + 1];
        else {
            std::fprintf(stderr, "unknown option %s\n", argv[i]);
            return 2;
        }
    }
    platform::DirectorOptions options;
    options.title = "Tavlon controls";
    options.frameWidth = 360;
    options.frameHeight = 640;
    options.hiddenWindow = !screenshot.empty();
    std::string error;
    auto director = platform::Director::create(options, &error);
    if (!director) {
        std::fprintf(stderr, "controls_demo: %s\n", error.c_str());
        return 1;
    }
    director->setDesignResolution({360, 640}, platform::ResolutionPolicy::NoBorder);
    auto owned = demo::DemoScene::create(*director);
    // The pointer is taken before the move below empties owned, because the screenshot steps still
    // need the scene.
    demo::DemoScene* scene = owned.get();
    director->runWithScene(std::move(owned));
    if (screenshot.empty()) return director->run();

    scene->showTab(tab);
    if (scroll >= 0) {
        scene->library()->jumpToPercentVertical(scroll);
        scene->introduction()->jumpToPercentVertical(scroll);
        scene->policy()->jumpToPercentVertical(scroll);
    }
    if (!toast.empty()) scene->toast(toast);
    // Time moves on half a second after the tab, scroll and toast are set and before the picture
    // is taken, so the capture comes after those changes.
    director->advance(0.5);
    if (!director->saveScreenshot(screenshot, &error)) {
        std::fprintf(stderr, "controls_demo: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
