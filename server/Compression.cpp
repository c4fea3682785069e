#include "server/Compression.h"

#include <zlib.h>

namespace server {

std::vector<unsigned char> compressText(std::string_view text) {
    uLongf size = compressBound(static_cast<uLong>(text.size()));
    std::vector<unsigned char> out(size);
    if (compress2(out.data(), &size, reinterpret_cast<const Bytef*>(text.data()),
                  static_cast<uLong>(text.size()), 6) != Z_OK)
        return {};
    out.resize(size);
    return out;
}

std::optional<std::string> decompressText(const std::vector<unsigned char>& bytes,
                                          std::size_t originalSize) {
    // Records are far below this; a larger claim means a damaged row.
    constexpr std::size_t kLargest = 64u << 20;
    if (originalSize == 0 || originalSize > kLargest) return std::nullopt;
    std::string out(originalSize, '\0');
    uLongf size = static_cast<uLongf>(originalSize);
    if (uncompress(reinterpret_cast<Bytef*>(out.data()), &size, bytes.data(),
                   static_cast<uLong>(bytes.size())) != Z_OK ||
        size != originalSize)
        return std::nullopt;
    return out;
}

}  // namespace server
