#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Geometry.h"

namespace platform {

class Texture;

// Where a picture sits in a sheet, in texture pixels. `rect` has the picture's own (upright)
// size; a rotated frame is stored turned a quarter clockwise, so it covers rect.size.height x
// rect.size.width pixels of the texture. Trimmed frames keep their untrimmed size in
// `originalSize` and the shift of the trimmed centre (y up) in `offset`.
struct FrameGeometry {
    Rect rect;
    bool rotated = false;
    Vec2 offset;
    Size originalSize;

    // The texture region that holds `part`, a rectangle of the upright trimmed picture given
    // in pixels with y from the top.
    Rect storedRegion(Rect part) const;
};

struct SpriteFrame {
    std::shared_ptr<Texture> texture;
    FrameGeometry geometry;
};

// A whole-texture frame.
SpriteFrame frameForTexture(std::shared_ptr<Texture> texture);

struct SheetFile {
    std::string textureFile;  // as written in the metadata; empty when absent
    std::vector<std::pair<std::string, FrameGeometry>> frames;
};

// Reads a property-list sprite sheet (frame formats 0 to 3). Returns nothing and sets `error`
// when the text is not such a sheet.
std::optional<SheetFile> parseSpriteSheet(std::string_view xml, std::string* error);

}  // namespace platform
