#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace assetgen {

// One face of a TrueType collection (.ttc) as a standalone TrueType font (.ttf): the face's
// table directory and tables, laid out afresh with the whole-font checksum recomputed. A
// plain .ttf comes back unchanged. Nothing when the bytes are neither or are truncated.
std::optional<std::string> extractTrueTypeFace(std::string_view bytes, unsigned face = 0);

// True for bytes that start like a single TrueType font.
bool isTrueTypeFont(std::string_view bytes);

}  // namespace assetgen
