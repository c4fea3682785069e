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

std::optional<std::string> gzipText(std::string_view text) {
    z_stream z{};
    constexpr int kGzipWindow = 15 + 16;  // 15 bits of window, with a gzip wrapper
    if (deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, kGzipWindow, 8, Z_DEFAULT_STRATEGY) !=
        Z_OK)
        return std::nullopt;
    std::string out(deflateBound(&z, static_cast<uLong>(text.size())), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    z.avail_in = static_cast<uInt>(text.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    const int rc = deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    if (rc != Z_STREAM_END) return std::nullopt;
    return out;
}

}  // namespace server
