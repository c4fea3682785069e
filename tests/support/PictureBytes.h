#pragma once

// Test support: the bytes of a PNG or JPEG file of a size, one colour, as a server would send
// a picture. Needs SDL_image; header-only.

#include <SDL.h>
#include <SDL_image.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace tavlon_test {

enum class PictureFormat { Png, Jpeg };

inline std::string pictureBytes(int width, int height, PictureFormat format) {
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormat(0, width, height, 24, SDL_PIXELFORMAT_RGB24);
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 51, 102, 153));
    const auto file = std::filesystem::temp_directory_path() /
                      ("tavlon-picture-" + std::to_string(::getpid()) + ".img");
    if (format == PictureFormat::Png) {
        IMG_SavePNG(surface, file.c_str());
    } else {
        IMG_SaveJPG(surface, file.c_str(), 90);
    }
    SDL_FreeSurface(surface);
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    std::filesystem::remove(file);
    return bytes.str();
}

}  // namespace tavlon_test
