#pragma once

#include "tools/assetgen/AssetTable.h"

#include <string>
#include <vector>

namespace assetgen {

struct GeneratorOptions {
    std::string outDir;        // assets/ folder to write into
    std::string fontPath;      // the TrueType font installed as fonts/fzc.ttf
    std::string licencePaths;  // ':'-separated licence texts copied beside it
    int threads = 4;
    // Pixel density relative to the large resource size: 1 for the large set (2048 / 480
    // pixels per point), 0.5 for the medium one (1024 / 480), 0.234375 for the small one
    // (480 / 480). Only the full set (scale 1) also gets the font and the sounds.
    double scale = 1.0;
};

// The pixel size of a table size in a set of the given scale.
int scaledSize(int size, double scale);

struct GeneratorReport {
    int pictures = 0, frames = 0, sheets = 0, sounds = 0, fonts = 0;
    std::vector<std::string> errors;
};

// Writes every asset of the table under outDir. Files are replaced atomically, so an
// interrupted run leaves the old file or the new one, never a torn one.
GeneratorReport generateAssets(const std::vector<Asset>& assets, const GeneratorOptions& options);

}  // namespace assetgen
