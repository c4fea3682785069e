/*
 * Draws a small picture from a hash of a text and encodes it as PNG in memory. The first three
 * hash bytes give the colour and the next two the pattern; the pixels are then written row by row,
 * deflated with zlib and wrapped in PNG chunks. Nothing is random, so the same input gives the
 * same picture.
 */
#include "server/HeadPicture.h"

#include <zlib.h>

#include <array>
#include <cstdint>
#include <vector>

#include "server/Secrets.h"

namespace server {
namespace {

constexpr int kSize = 132;
constexpr int kCells = 5;
constexpr int kMargin = 16;
// (132 - 32) / 5 = 20 pixels, with no remainder, so the margins stay equal.
constexpr int kCell = (kSize - 2 * kMargin) / kCells;

// Highest byte first, the order PNG demands.
void put32(std::string& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>(v >> shift));
}

// The checksum covers type and data but not the length.
void chunk(std::string& png, const char* type, const std::string& data) {
    put32(png, static_cast<std::uint32_t>(data.size()));
    const std::string body = std::string(type, 4) + data;
    png += body;
    put32(png, static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(body.data()),
                                                static_cast<uInt>(body.size()))));
}

int hexByte(const std::string& hex, std::size_t i) {
    return std::stoi(hex.substr(2 * i, 2), nullptr, 16);
}

}  // namespace

std::string headPicturePng(const std::string& openid) {
    const std::string hash = sha256Hex(openid);
    // Each channel lies between 60 and 219, so it stays darker than the 240 of the background.
    const std::array<unsigned char, 3> ink = {
        static_cast<unsigned char>(60 + hexByte(hash, 0) % 160),
        static_cast<unsigned char>(60 + hexByte(hash, 1) % 160),
        static_cast<unsigned char>(60 + hexByte(hash, 2) % 160)};
    // Columns 0-2 come from the hash; 3 and 4 mirror 1 and 0.
    bool on[kCells][kCells] = {};
    for (int row = 0; row < kCells; ++row)
        for (int col = 0; col < 3; ++col) {
            // Runs from 0 to 14, so bytes 3 and 4 suffice: row 2, column 2 is bit 8, the lowest of
            // byte 4.
            const int bit = row * 3 + col;
            on[row][col] = on[row][kCells - 1 - col] =
                (hexByte(hash, 3 + bit / 8) >> (bit % 8)) & 1;
        }
    std::string raw;
    raw.reserve(static_cast<std::size_t>(kSize) * (kSize * 3 + 1));
    for (int y = 0; y < kSize; ++y) {
        raw.push_back('\0');  // no filter
        for (int x = 0; x < kSize; ++x) {
            const int cx = (x - kMargin) / kCell, cy = (y - kMargin) / kCell;
            // The margin tests are needed: x = 10 gives (10 - 16) / 20 = 0, which would pass as
            // column 0.
            const bool inside = x >= kMargin && y >= kMargin && cx < kCells && cy < kCells;
            for (int c = 0; c < 3; ++c)
                raw.push_back(static_cast<char>(inside && on[cy][cx] ? ink[c] : 240));
        }
    }
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    std::vector<Bytef> packed(packedSize);
    // Replaces packedSize, until now the buffer's capacity, with the length used.
    compress2(packed.data(), &packedSize, reinterpret_cast<const Bytef*>(raw.data()),
              static_cast<uLong>(raw.size()), 9);

    std::string png("\x89PNG\r\n\x1a\n", 8);
    std::string header;
    put32(header, kSize);
    put32(header, kSize);
    // The explicit 5 keeps the zero bytes, which would otherwise end the string.
    header += std::string("\x08\x02\x00\x00\x00", 5);  // 8-bit RGB, no interlace
    chunk(png, "IHDR", header);
    chunk(png, "IDAT", std::string(reinterpret_cast<const char*>(packed.data()), packedSize));
    chunk(png, "IEND", "");
    return png;
}

}  // namespace server
