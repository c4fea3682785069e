// Frame time of a busy scene on the software (offscreen) path: 500 sprites, 50 labels.
// Prints milliseconds per frame; the target is under 2 ms with the labels cached as textures.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <random>
#include <string>

#include "platform/core/Director.h"
#include "platform/core/Label.h"
#include "platform/core/Renderer.h"
#include "platform/core/Scene.h"
#include "platform/core/Sprite.h"

namespace {

using namespace platform;

SurfacePtr pieceSurface(int size) {
    SurfacePtr s(SDL_CreateRGBSurfaceWithFormat(0, size, size, 32, SDL_PIXELFORMAT_RGBA32));
    auto* px = static_cast<Uint32*>(s->pixels);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const int dx = x - size / 2, dy = y - size / 2;
            px[y * (s->pitch / 4) + x] =
                dx * dx + dy * dy < size * size / 4 ? SDL_MapRGBA(s->format, 200, 40, 30, 255) : 0;
        }
    }
    return s;
}

struct BusyScene {
    std::unique_ptr<Director> director;
    std::vector<Label*> labels;
};

// rotatedShare: how many sprites in 100 are turned (the triangle path instead of the blitter).
BusyScene build(int frameW, int frameH, int rotatedShare) {
    BusyScene b;
    DirectorOptions options;
    options.frameWidth = frameW;
    options.frameHeight = frameH;
    options.hiddenWindow = true;
    b.director = Director::create(options);
    if (!b.director) return b;
    b.director->setDesignResolution({320, 480}, ResolutionPolicy::NoBorder);
    Resources& res = b.director->resources();
    res.addTexture("piece", pieceSurface(32));
    auto scene = Scene::create();
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> x(0, 320), y(0, 480);
    for (int i = 0; i < 500; ++i) {
        auto s = Sprite::create(res, "piece");
        s->setPosition(x(rng), y(rng));
        if (i % 100 < rotatedShare) s->setRotation(static_cast<float>(i % 90));
        scene->addChild(std::move(s), i % 3);
    }
    const char* texts[] = {"車", "馬", "象",       "士",     "帥",
                           "炮", "兵", "第 12 局", "红方胜", "Tavlon"};
    for (int i = 0; i < 50; ++i) {
        auto l = Label::createWithSystemFont(res, texts[i % 10], "", 14);
        l->setPosition(x(rng), y(rng));
        b.labels.push_back(scene->addChild(std::move(l), 5));
    }
    b.director->runWithScene(std::move(scene));
    return b;
}

// The Time column is the frame time; this adds the frame rate it allows.
void reportFrame(benchmark::State& state) {
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_Frame(benchmark::State& state) {
    BusyScene b = build(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)),
                        static_cast<int>(state.range(2)));
    if (!b.director) {
        state.SkipWithError("no director");
        return;
    }
    for (auto _ : state) b.director->stepFrame(1.0f / 60);
    state.counters["draw_calls"] = b.director->renderer().drawCalls();
    reportFrame(state);
}
// Frame 320 x 480 (design size) and 640 x 960; no sprite turned, then one in ten.
BENCHMARK(BM_Frame)
    ->Args({320, 480, 0})
    ->Args({640, 960, 0})
    ->Args({320, 480, 10})
    ->Unit(benchmark::kMillisecond);

// The same scene with every label's text changing each frame: the cost caching avoids.
void BM_FrameLabelsChanging(benchmark::State& state) {
    BusyScene b = build(320, 480, 0);
    if (!b.director) {
        state.SkipWithError("no director");
        return;
    }
    int n = 0;
    for (auto _ : state) {
        ++n;
        for (Label* l : b.labels) l->setString(std::to_string(n));
        b.director->stepFrame(1.0f / 60);
    }
    reportFrame(state);
}
BENCHMARK(BM_FrameLabelsChanging)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // Headless by default: the software renderer, as tests use it.
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_RENDER_DRIVER", "software", 0);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
