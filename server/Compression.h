#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace server {

// Record JSON repeats its member names at every move, so zlib shrinks a stored game about
// tenfold; the library then fits in a few tens of megabytes.
std::vector<unsigned char> compressText(std::string_view text);
// The original text of `originalSize` bytes, or nothing when the bytes are damaged.
std::optional<std::string> decompressText(const std::vector<unsigned char>& bytes,
                                          std::size_t originalSize);
// The text as a gzip member, for answers to clients that accept that coding.
std::optional<std::string> gzipText(std::string_view text);

}  // namespace server
