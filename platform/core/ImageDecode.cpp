#include "platform/core/ImageDecode.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>

namespace platform {
namespace {

struct PixelSize {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

std::uint32_t byteAt(std::string_view b, std::size_t i) {
    return static_cast<unsigned char>(b[i]);
}

std::uint32_t bigEndian32(std::string_view b, std::size_t at) {
    return byteAt(b, at) << 24 | byteAt(b, at + 1) << 16 | byteAt(b, at + 2) << 8 |
           byteAt(b, at + 3);
}

std::uint32_t bigEndian16(std::string_view b, std::size_t at) {
    return byteAt(b, at) << 8 | byteAt(b, at + 1);
}

bool isPng(std::string_view b) {
    return b.substr(0, 8) == std::string_view("\x89PNG\r\n\x1a\n", 8);
}

bool isJpeg(std::string_view b) {
    return b.size() >= 3 && byteAt(b, 0) == 0xFF && byteAt(b, 1) == 0xD8 && byteAt(b, 2) == 0xFF;
}

// The first chunk of a PNG is its header, with the size.
std::optional<PixelSize> pngSize(std::string_view b) {
    if (b.size() < 24 || b.substr(12, 4) != "IHDR") return std::nullopt;
    return PixelSize{bigEndian32(b, 16), bigEndian32(b, 20)};
}

// A JPEG gives its size in the first start-of-frame segment; the segments before it are
// walked by their lengths.
std::optional<PixelSize> jpegSize(std::string_view b) {
    std::size_t at = 2;
    while (at + 4 <= b.size()) {
        if (byteAt(b, at) != 0xFF) return std::nullopt;
        const std::uint32_t marker = byteAt(b, at + 1);
        if (marker == 0xFF) {  // fill byte
            ++at;
            continue;
        }
        const std::uint32_t length = bigEndian16(b, at + 2);
        if (length < 2) return std::nullopt;
        const bool startOfFrame =
            marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (startOfFrame) {
            if (at + 9 > b.size()) return std::nullopt;
            return PixelSize{bigEndian16(b, at + 7), bigEndian16(b, at + 5)};
        }
        if (marker == 0xD9 || marker == 0xDA) return std::nullopt;  // end, or data before a size
        at += 2 + length;
    }
    return std::nullopt;
}

}  // namespace

SurfacePtr decodeImage(std::string_view bytes, const ImageLimits& limits) {
    const bool png = isPng(bytes);
    if ((!png && !isJpeg(bytes)) || bytes.size() > INT32_MAX) return nullptr;
    const std::optional<PixelSize> size = png ? pngSize(bytes) : jpegSize(bytes);
    const auto fits = [&](std::uint32_t side) {
        return side > 0 && side <= static_cast<std::uint32_t>(limits.maxSide);
    };
    if (!size || !fits(size->width) || !fits(size->height)) return nullptr;
    SDL_RWops* source = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    if (source == nullptr) return nullptr;
    // The format's own decoder: the general loader sniffs every format it knows, whatever
    // the type asked for, and would hand a JPEG with "<svg" in it to the vector renderer.
    SurfacePtr surface(png ? IMG_LoadPNG_RW(source) : IMG_LoadJPG_RW(source));
    SDL_RWclose(source);
    // The header said one thing, the data another: trust neither.
    if (surface && (static_cast<std::uint32_t>(surface->w) != size->width ||
                    static_cast<std::uint32_t>(surface->h) != size->height))
        return nullptr;
    return surface;
}

SurfacePtr cutToDisc(const SDL_Surface& picture) {
    const int side = std::min(picture.w, picture.h);
    if (side <= 0) return nullptr;
    SurfacePtr disc(SDL_CreateRGBSurfaceWithFormat(0, side, side, 32, SDL_PIXELFORMAT_RGBA32));
    if (!disc) return nullptr;
    SDL_Rect middle{(picture.w - side) / 2, (picture.h - side) / 2, side, side};
    // A plain copy: the picture's own alpha is kept, not blended onto the clear square.
    SDL_Surface* source = const_cast<SDL_Surface*>(&picture);  // SDL reads it only
    SDL_BlendMode mode = SDL_BLENDMODE_NONE;
    SDL_GetSurfaceBlendMode(source, &mode);
    SDL_SetSurfaceBlendMode(source, SDL_BLENDMODE_NONE);
    const bool copied = SDL_BlitSurface(source, &middle, disc.get(), nullptr) == 0;
    SDL_SetSurfaceBlendMode(source, mode);
    if (!copied || SDL_LockSurface(disc.get()) != 0) return nullptr;
    const double radius = side / 2.0;
    auto* rows = static_cast<std::uint8_t*>(disc->pixels);
    for (int y = 0; y < side; ++y) {
        std::uint8_t* row = rows + static_cast<std::ptrdiff_t>(y) * disc->pitch;
        for (int x = 0; x < side; ++x) {
            const double out = std::hypot(x + 0.5 - radius, y + 0.5 - radius) - radius;
            const double cover = std::clamp(0.5 - out, 0.0, 1.0);
            std::uint8_t& alpha = row[x * 4 + 3];  // RGBA32: alpha is the fourth byte
            alpha = static_cast<std::uint8_t>(std::lround(alpha * cover));
        }
    }
    SDL_UnlockSurface(disc.get());
    return disc;
}

}  // namespace platform
