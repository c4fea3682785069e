#pragma once

#include <string_view>

#include "platform/core/Texture.h"

namespace platform {

// Limits on a picture that came from outside (a head picture from the network).
struct ImageLimits {
    int maxSide = 2048;  // pixels, either side
};

// Decodes a PNG or JPEG held in memory, or gives null: other formats, a header that does not
// give a size within the limits (read before anything is decompressed, so a small file that
// claims a huge picture costs nothing), or data that does not decode.
SurfacePtr decodeImage(std::string_view bytes, const ImageLimits& limits = {});

// The largest disc in the middle of a picture, on a square as wide as the picture's shorter
// side, clear outside it with a soft edge one pixel wide: a portrait for a round frame. Gives
// null when the pixels cannot be converted.
SurfacePtr cutToDisc(const SDL_Surface& picture);

}  // namespace platform
