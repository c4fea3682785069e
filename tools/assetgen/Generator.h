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
};

struct GeneratorReport {
    int pictures = 0, frames = 0, sheets = 0, sounds = 0, fonts = 0;
    std::vector<std::string> errors;
};

// Writes every asset of the table under outDir. Files are replaced atomically, so an
// interrupted run leaves the old file or the new one, never a torn one.
GeneratorReport generateAssets(const std::vector<Asset>& assets, const GeneratorOptions& options);

}  // namespace assetgen
