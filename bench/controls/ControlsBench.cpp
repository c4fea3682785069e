// Costs of the controls on the software (offscreen) path: reading and laying out a policy
// document, a frame of the web view while it scrolls, and a frame of a 500-row list in flight.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

#include "platform/controls/Button.h"
#include "platform/controls/ListView.h"
#include "platform/controls/TtfTextMeasure.h"
#include "platform/controls/WebView.h"
#include "platform/core/Director.h"
#include "platform/core/Label.h"
#include "platform/core/Layers.h"
#include "platform/core/Scene.h"
#include "tools/controls_demo/SamplePolicy.h"

namespace {

using namespace platform;

// Returns null when the director cannot be created, and each benchmark then skips with an error. A
// video driver already set in the environment is kept.
std::unique_ptr<Director> makeDirector() {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    DirectorOptions options;
    options.frameWidth = 360;
    options.frameHeight = 640;
    options.hiddenWindow = true;
    auto director = Director::create(options);
    // The design size equals the frame size, so the scale is 1 and one design unit is one pixel.
    if (director) director->setDesignResolution({360, 640}, ResolutionPolicy::NoBorder);
    return director;
}

void BM_ParseAndLayOutPolicy(benchmark::State& state) {
    auto director = makeDirector();
    if (!director) return state.SkipWithError("no SDL video");
    // Made once, outside the loop, so its construction is not timed; parsing and layout both are.
    TtfTextMeasure measure(director->resources(), {});
    for (auto _ : state) {
        const HtmlDocument doc = parseHtml(demo::kSamplePolicy);
        const HtmlLayout layout = layoutHtml(doc, 360, measure);
        benchmark::DoNotOptimize(layout.height);
    }
}
BENCHMARK(BM_ParseAndLayOutPolicy)->Unit(benchmark::kMicrosecond);

void BM_WebViewScrollFrame(benchmark::State& state) {
    auto director = makeDirector();
    if (!director) return state.SkipWithError("no SDL video");
    auto scene = Scene::create();
    auto web = WebView::create(director->resources());
    web->setContentSize({360, 520});
    web->loadHTMLString(demo::kSamplePolicy);
    // Ownership goes to the scene and then to the director, so the raw pointer stays usable as
    // long as that scene is running.
    WebView* view = scene->addChild(std::move(web));
    director->runWithScene(std::move(scene));
    float percent = 0;
    for (auto _ : state) {
        // Runs 1, 2, ... 100, 0, 1 and so on, so each frame shows another position than the one
        // before.
        percent = percent >= 100 ? 0 : percent + 1;
        view->jumpToPercentVertical(percent);
        // A fixed step, whatever the real time taken, so each iteration advances the scene by the
        // same amount.
        director->stepFrame(1.0f / 60);
    }
}
BENCHMARK(BM_WebViewScrollFrame)->Unit(benchmark::kMillisecond);

void BM_ListViewGlideFrame(benchmark::State& state) {
    auto director = makeDirector();
    if (!director) return state.SkipWithError("no SDL video");
    Resources& res = director->resources();
    auto scene = Scene::create();
    auto list = ListView::create();
    list->setContentSize({360, 520});
    list->setItemsMargin(8);
    // Building the rows is not timed. Each is 60 high with a margin of 8, so 500 rows make about
    // 34000 units, of which the 520 high view shows about 8 rows at a time.
    for (int i = 0; i < 500; ++i) {
        auto row = Layout::create({340, 60});
        row->addChild(LayerColor::create({255, 255, 255, 255}, {340, 60}));
        auto label =
            Label::createWithSystemFont(res, "第 " + std::to_string(i + 1) + " 局", "", 16);
        label->setPosition(170, 30);
        row->addChild(std::move(label));
        auto button = Button::create();
        button->setScale9Enabled(true);
        button->setContentSize({340, 60});
        button->setPosition(170, 30);
        row->addChild(std::move(button));
        list->pushBackCustomItem(std::move(row));
    }
    ListView* view = scene->addChild(std::move(list));
    director->runWithScene(std::move(scene));
    float percent = 0;
    for (auto _ : state) {
        // Half a percent of that length is about 170 units, or two and a half rows per frame, so
        // new rows keep coming into view. 0.5 is exact in a float, so the sum meets 100 exactly
        // and then starts again at 0.
        percent = percent >= 100 ? 0 : percent + 0.5f;
        view->jumpToPercentVertical(percent);
        director->stepFrame(1.0f / 60);
    }
}
BENCHMARK(BM_ListViewGlideFrame)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
