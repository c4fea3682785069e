/*
 * Turns one face of a font collection into a standalone font, working on the raw big-endian bytes.
 * A single font is copied as it is; otherwise the collection header leads to the face's table
 * directory, whose tables are appended one by one while their records are pointed at the new
 * places. The checksum in 'head' comes last because it covers the finished bytes.
 */
#include "tools/assetgen/FontFile.h"

#include <cstdint>
#include <vector>

namespace assetgen {

namespace {

// The caller must know that four bytes exist at i. The uint8_t casts stop a signed char such as
// 0xFF from spilling ones into the higher bytes.
std::uint32_t be32(std::string_view s, std::size_t i) {
    return std::uint32_t(std::uint8_t(s[i])) << 24 | std::uint32_t(std::uint8_t(s[i + 1])) << 16 |
           std::uint32_t(std::uint8_t(s[i + 2])) << 8 | std::uint32_t(std::uint8_t(s[i + 3]));
}
std::uint16_t be16(std::string_view s, std::size_t i) {
    return std::uint16_t(std::uint8_t(s[i]) << 8 | std::uint8_t(s[i + 1]));
}
void put32(std::string& s, std::size_t i, std::uint32_t v) {
    s[i] = char(v >> 24);
    s[i + 1] = char(v >> 16);
    s[i + 2] = char(v >> 8);
    s[i + 3] = char(v);
}

// Sums big-endian words modulo 2^32, with a short last word padded by zeros: five bytes count as
// two words.
std::uint32_t checksum(std::string_view s) {
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i < s.size(); i += 4) {
        std::uint32_t word = 0;
        for (std::size_t k = 0; k < 4; ++k) {
            word = word << 8 | (i + k < s.size() ? std::uint8_t(s[i + k]) : 0u);
        }
        sum += word;
    }
    return sum;
}

constexpr std::uint32_t kTrueType = 0x00010000;
constexpr std::uint32_t kCollection = 0x74746366;  // 'ttcf'
constexpr std::uint32_t kHead = 0x68656164;        // 'head'

}  // namespace

bool isTrueTypeFont(std::string_view bytes) {
    return bytes.size() >= 12 && (be32(bytes, 0) == kTrueType || be32(bytes, 0) == 0x74727565);
}

std::optional<std::string> extractTrueTypeFace(std::string_view bytes, unsigned face) {
    if (isTrueTypeFont(bytes)) {
        return std::string(bytes);
    }
    // The size test comes first so that the header reads stay in range. Face 1 needs at least 12 +
    // 4 * 2 = 20 bytes.
    if (bytes.size() < 12 || be32(bytes, 0) != kCollection || face >= be32(bytes, 8) ||
        bytes.size() < 12 + 4 * (std::size_t(face) + 1)) {
        return std::nullopt;
    }
    const std::size_t dir = be32(bytes, 12 + 4 * face);
    if (dir + 12 > bytes.size()) {
        return std::nullopt;
    }
    const std::uint16_t tables = be16(bytes, dir + 4);
    const std::size_t headerSize = 12 + 16 * std::size_t(tables);
    if (dir + headerSize > bytes.size()) {
        return std::nullopt;
    }
    std::string out(bytes.substr(dir, headerSize));
    std::size_t headOffset = 0;
    for (std::size_t t = 0; t < tables; ++t) {
        const std::size_t record = dir + 12 + 16 * t;
        const std::uint32_t offset = be32(bytes, record + 8);
        const std::uint32_t length = be32(bytes, record + 12);
        if (std::size_t(offset) + length > bytes.size()) {
            return std::nullopt;
        }
        // tables start on 4-byte boundaries, as the format asks
        put32(out, 12 + 16 * t + 8, std::uint32_t(out.size()));
        if (be32(bytes, record) == kHead && length >= 12) {
            headOffset = out.size();
        }
        out.append(bytes.substr(offset, length));
        // 30 bytes get 2 zeros; the outer remainder turns a padding of 4 into 0.
        out.append((4 - out.size() % 4) % 4, '\0');
    }
    // Zero can only mean that no 'head' was found, as the header fills the first bytes.
    if (headOffset != 0) {
        // The field must be zero while the sum is taken.
        put32(out, headOffset + 8, 0);
        put32(out, headOffset + 8, 0xB1B0AFBAu - checksum(out));
    }
    return out;
}

}  // namespace assetgen
