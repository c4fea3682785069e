#pragma once

#include <memory>
#include <string_view>

#include "platform/core/Node.h"

namespace platform {

class Resources;

// Where a control's picture comes from: an image file or a frame of a loaded sprite sheet.
enum class PictureSource { File, SheetFrame };

// A sprite of the named picture, or null for an empty name or a missing picture (the sprite
// loader logs which).
std::unique_ptr<Node> makePicture(Resources& res, std::string_view name, PictureSource source);

}  // namespace platform
