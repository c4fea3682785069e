#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace assetgen {

struct Rect {
    int x = 0, y = 0, w = 0, h = 0;
};

// A sheet's frames placed on one texture.
struct SheetLayout {
    int width = 0, height = 0;
    std::map<std::string, Rect> frames;
};

struct FrameSize {
    std::string name;
    int w = 0, h = 0;
};

// Shelf packing, tallest first, with a gap between frames so filtering never bleeds into a
// neighbour. Tries the narrow width first and widens while the texture would be too tall.
SheetLayout packSheet(std::vector<FrameSize> frames, int gap = 4);

// The property list of a sheet: "frames" (name -> frame, offset, rotated, sourceColorRect,
// sourceSize) and "metadata" (format 2, textureFileName, size).
std::string sheetPlist(const SheetLayout& layout, const std::string& textureFileName);

// Reads a sheet property list as written above.
struct SheetInfo {
    std::string textureFileName;
    int width = 0, height = 0;
    std::map<std::string, Rect> frames;
};
std::optional<SheetInfo> readSheetPlist(const std::string& path, std::string* error = nullptr);

}  // namespace assetgen
