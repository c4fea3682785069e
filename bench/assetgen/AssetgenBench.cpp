// How long a build spends drawing the assets: the whole table, on 1 and 4 threads, and the
// heaviest single pictures. The generator runs in every build, so it must stay at a few seconds.
#include "tools/assetgen/AssetTable.h"
#include "tools/assetgen/Draw.h"
#include "tools/assetgen/Generator.h"

#include <benchmark/benchmark.h>

#include <unistd.h>
#include <filesystem>

namespace {

std::vector<assetgen::Asset> table() {
    const auto text = assetgen::readTextFile(TAVLON_SOURCE_DIR "/tools/assetgen/assets.tsv");
    // An unreadable table gives an empty list: WholeTable then draws nothing and is labelled "0
    // assets", while OnePicture reports an error.
    return text ? assetgen::parseAssetTable(*text).rows : std::vector<assetgen::Asset>{};
}

void WholeTable(benchmark::State& state) {
    const auto assets = table();
    // The process id keeps benchmark runs going on at the same time out of each other's folder.
    // Both iterations write to the same one, and it is removed outside the timed loop.
    const auto dir =
        std::filesystem::temp_directory_path() / ("assetgen-bench-" + std::to_string(::getpid()));
    assetgen::GeneratorOptions options;
    options.outDir = dir.string();
    options.threads = int(state.range(0));
    for (auto _ : state) {
        const auto report = assetgen::generateAssets(assets, options);
        benchmark::DoNotOptimize(report.frames);
    }
    std::filesystem::remove_all(dir);
    state.SetLabel(std::to_string(assets.size()) + " assets (font not copied)");
}
// Wall time is the figure that shows what 4 threads gain, since CPU time of the main thread would
// leave out work done on others. The iteration count is fixed at 2 because one pass is long.
BENCHMARK(WholeTable)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

void OnePicture(benchmark::State& state, const char* name) {
    const auto assets = table();
    const auto it =
        std::find_if(assets.begin(), assets.end(), [&](const auto& a) { return a.name == name; });
    if (it == assets.end()) {
        state.SkipWithError("not in the table");
        return;
    }
    for (auto _ : state) {
        // A new canvas each time, so every pass draws on a fresh surface and its allocation is
        // part of the figure.
        assetgen::Canvas canvas(it->width, it->height);
        assetgen::findRecipe(it->recipe)(canvas, *it);
        benchmark::DoNotOptimize(canvas.surface());
    }
}
BENCHMARK_CAPTURE(OnePicture, board, "res/board.png")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(OnePicture, pieces, "res/chess.png")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(OnePicture, tall_background, "background/bigbackground.png")
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
