#pragma once

#include <cairo.h>

#include <optional>
#include <string>

namespace assetgen {

// Both writers go through a temporary file and a rename, so a reader never sees half a file.
bool writePng(cairo_surface_t* surface, const std::string& path);
// Flattens the (opaque) picture and writes a baseline JPEG.
bool writeJpeg(cairo_surface_t* surface, const std::string& path, int quality = 88);
bool writeFileAtomically(const std::string& path, const std::string& bytes);

struct ImageSize {
    int width = 0, height = 0;
};
// Reads the pixel size from a PNG or JPEG header; nothing for any other content.
std::optional<ImageSize> readImageSize(const std::string& path);

}  // namespace assetgen
