// The decoder of pictures from the network (the account page's head picture). Whatever it
// accepts is a picture within the limits it was given.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include <SDL.h>

#include "fuzz/FuzzCheck.h"
#include "platform/core/ImageDecode.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const platform::ImageLimits limits{512};
    const platform::SurfacePtr picture = platform::decodeImage(bytes, limits);
    if (picture) {
        FUZZ_CHECK(picture->w > 0 && picture->w <= limits.maxSide);
        FUZZ_CHECK(picture->h > 0 && picture->h <= limits.maxSide);
    }
    return 0;
}
