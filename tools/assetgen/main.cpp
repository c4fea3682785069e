// assetgen: draws every picture, sheet and sound of the asset table into an assets folder.
//   assetgen --table assets.tsv --out build/assets --font <ttf> --licence <txt>[:<txt>...]
//   assetgen --table assets.tsv --out build/assets-medium --scale 0.5   (pictures only)
#include "tools/assetgen/AssetTable.h"
#include "tools/assetgen/Generator.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

int main(int argc, char** argv) {
    std::string table;
    assetgen::GeneratorOptions options;
    // Arguments are taken as flag and value pairs. With `--table a.tsv --out` argc is 4, so the
    // loop ends after the first pair and the lone `--out` is not read.
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string flag = argv[i];
        if (flag == "--table") {
            table = argv[i + 1];
        } else if (flag == "--out") {
            options.outDir = argv[i + 1];
        } else if (flag == "--font") {
            options.fontPath = argv[i + 1];
        } else if (flag == "--licence") {
            options.licencePaths = argv[i + 1];
        } else if (flag == "--scale") {
            // atof gives 0 for text that is not a number, which the range check below then
            // refuses.
            options.scale = std::atof(argv[i + 1]);
        } else if (flag == "--threads") {
            options.threads = std::atoi(argv[i + 1]);
        } else {
            std::fprintf(stderr, "assetgen: unknown option %s\n", argv[i]);
            return 2;
        }
    }
    // The scale test is a negated range so that NaN is refused too: both comparisons with NaN are
    // false. A bad command line exits with 2, failed work with 1.
    if (table.empty() || options.outDir.empty() || !(options.scale > 0 && options.scale <= 1)) {
        std::fprintf(stderr,
                     "usage: assetgen --table assets.tsv --out DIR [--font TTF] "
                     "[--licence TXT[:TXT]] [--scale F] [--threads N]\n");
        return 2;
    }
    const auto started = std::chrono::steady_clock::now();
    const std::optional<std::string> text = assetgen::readTextFile(table);
    if (!text) {
        std::fprintf(stderr, "assetgen: cannot read %s\n", table.c_str());
        return 1;
    }
    auto parsed = assetgen::parseAssetTable(*text);
    const std::string tableDir = std::filesystem::path(table).parent_path().string();
    // A bare `assets.tsv` has an empty parent path, so "." stands in for it. Texts are resolved
    // before any error is printed, so one run reports both the parse errors and the unresolved
    // texts.
    const auto unresolved = assetgen::resolveTexts(parsed.rows, tableDir.empty() ? "." : tableDir);
    for (const auto& e : parsed.errors) {
        std::fprintf(stderr, "%s:%d: %s\n", table.c_str(), e.line, e.message.c_str());
    }
    for (const auto& e : unresolved) {
        std::fprintf(stderr, "%s: %s\n", table.c_str(), e.message.c_str());
    }
    // Nothing is generated unless the whole table parsed and its texts were resolved.
    if (!parsed.ok() || !unresolved.empty()) {
        return 1;
    }
    const assetgen::GeneratorReport report = assetgen::generateAssets(parsed.rows, options);
    // Generator errors do not suppress the summary; they only turn the exit status to 1.
    for (const std::string& e : report.errors) {
        std::fprintf(stderr, "assetgen: %s\n", e.c_str());
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf("assetgen: %d pictures, %d frames in %d sheets, %d sounds, %d font in %.2f s\n",
                report.pictures, report.frames, report.sheets, report.sounds, report.fonts,
                seconds);
    return report.errors.empty() ? 0 : 1;
}
