/*
 * Writes cairo surfaces as PNG or JPEG and plain bytes as files, and reads a picture's size back
 * from its header. The three writers follow the same path: tempPath names a sibling file, the
 * content goes there, and commit renames it over the target once the stream is closed. A failed
 * open or write therefore leaves an existing target as it was. The picture writers flush the
 * surface first and then read its pixel memory directly, one row at a time, as 32-bit ARGB words.
 */
#include "tools/assetgen/ImageIo.h"

#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

#include <jpeglib.h>
#include <png.h>

namespace assetgen {

namespace {

// The suffix is added to the whole path, so the temporary lies in the target's own directory and
// the rename need not cross filesystems.
std::string tempPath(const std::string& path) {
    return path + ".part";
}

// Call this only after the stream on tmp is closed. When the rename fails, the temporary is
// deleted and the old target stays; remove reuses ec, but its outcome does not alter the false
// result.
bool commit(const std::string& tmp, const std::string& path) {
    std::error_code ec;
    std::filesystem::rename(tmp, path, ec);
    if (ec) {
        std::filesystem::remove(tmp, ec);
        return false;
    }
    return true;
}

}  // namespace

namespace {

// A libpng error in here jumps to the setjmp in encodePng, so this must run only from there, while
// that frame is still active.
void writePngRows(png_structp png, png_infop info, cairo_surface_t* surface) {
    const int width = cairo_image_surface_get_width(surface);
    const int height = cairo_image_surface_get_height(surface);
    // Rows are located by stride rather than width * 4, because cairo may pad the end of a row.
    const int stride = cairo_image_surface_get_stride(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    // Most of a build's asset time is compression: a light level and two cheap filters cost a
    // few percent in size and save most of the time.
    png_set_compression_level(png, 3);
    png_set_filter(png, 0, PNG_FILTER_SUB | PNG_FILTER_UP);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGB_ALPHA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // The size and pixel format have to be set before this call, which writes them out ahead of
    // any row.
    png_write_info(png, info);
    std::vector<unsigned char> row(std::size_t(width) * 4);
    for (int y = 0; y < height; ++y) {
        // cairo keeps premultiplied native-endian ARGB; PNG wants straight RGBA bytes
        const auto* px = reinterpret_cast<const std::uint32_t*>(data + std::size_t(y) * stride);
        for (int x = 0; x < width; ++x) {
            const std::uint32_t v = px[x];
            const unsigned a = v >> 24;
            // Undoes the premultiplication, rounding to nearest: alpha 128 with a stored 64 gives
            // (16320 + 64) / 128 = 128. Alpha 0 would divide by zero, so it yields black. A
            // premultiplied channel is at most its alpha, which keeps the result within 255.
            const auto straight = [a](unsigned c) { return a == 0 ? 0u : (c * 255 + a / 2) / a; };
            row[x * 4 + 0] = static_cast<unsigned char>(straight((v >> 16) & 0xff));
            row[x * 4 + 1] = static_cast<unsigned char>(straight((v >> 8) & 0xff));
            row[x * 4 + 2] = static_cast<unsigned char>(straight(v & 0xff));
            row[x * 4 + 3] = static_cast<unsigned char>(a);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
}

// libpng reports errors by longjmp: nothing in this frame changes after setjmp.
bool encodePng(png_structp png, png_infop info, std::FILE* file, cairo_surface_t* surface) {
    // setjmp returns 0 when first called and nonzero when libpng jumps back after an error, so
    // this branch is the failure exit of everything below.
    if (setjmp(png_jmpbuf(png)) != 0) {
        return false;
    }
    png_init_io(png, file);
    writePngRows(png, info, surface);
    return true;
}

}  // namespace

bool writePng(cairo_surface_t* surface, const std::string& path) {
    // Pending drawing must reach the pixel memory before it is read directly.
    cairo_surface_flush(surface);
    const std::string tmp = tempPath(path);
    std::FILE* file = std::fopen(tmp.c_str(), "wb");
    if (file == nullptr) {
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    const bool encoded = png != nullptr && info != nullptr && encodePng(png, info, file, surface);
    // Runs after success and failure alike; a struct that was never created is passed as a null
    // pointer.
    png_destroy_write_struct(png ? &png : nullptr, info ? &info : nullptr);
    // Buffered bytes may reach the disk only here, so a full disk can show up first as a failed
    // close. The file is closed even when encoding failed.
    const bool closed = std::fclose(file) == 0;
    if (!encoded || !closed) {
        std::error_code ec;
        std::filesystem::remove(tmp, ec);
        return false;
    }
    return commit(tmp, path);
}

bool writeJpeg(cairo_surface_t* surface, const std::string& path, int quality) {
    cairo_surface_flush(surface);
    const int width = cairo_image_surface_get_width(surface);
    const int height = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const std::string tmp = tempPath(path);
    std::FILE* file = std::fopen(tmp.c_str(), "wb");
    if (file == nullptr) {
        return false;
    }
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    // The error manager is attached before the compressor is created, since creation can already
    // report errors through it. It must live as long as info, which keeps a pointer to it.
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, file);
    info.image_width = JDIMENSION(width);
    info.image_height = JDIMENSION(height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    // The defaults depend on in_color_space, so that is set first; quality comes afterwards
    // because this call would overwrite it.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    std::vector<unsigned char> row(std::size_t(width) * 3);
    // jpeg_write_scanlines advances next_scanline, which serves as the row counter and ends the
    // loop.
    while (info.next_scanline < info.image_height) {
        // ARGB32 is native-endian 32-bit words; alpha is 255 for these opaque pictures.
        const auto* px = reinterpret_cast<const std::uint32_t*>(data + info.next_scanline * stride);
        for (int x = 0; x < width; ++x) {
            row[x * 3 + 0] = (px[x] >> 16) & 0xff;
            row[x * 3 + 1] = (px[x] >> 8) & 0xff;
            row[x * 3 + 2] = px[x] & 0xff;
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    // Finishing writes the remaining data to the file, so it has to come before fclose.
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    const bool closed = std::fclose(file) == 0;
    return closed && commit(tmp, path);
}

bool writeFileAtomically(const std::string& path, const std::string& bytes) {
    const std::string tmp = tempPath(path);
    {
        // The stream lives in its own block so that it is closed before commit renames the file.
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), std::streamsize(bytes.size()));
        // A failed open or write leaves the stream in an error state, so this one test after the
        // flush covers those too.
        if (!out.flush()) {
            return false;
        }
    }
    return commit(tmp, path);
}

// Looks only at the first 64 KiB and decodes no pixels. A file that cannot be opened gives an
// empty head and so no size.
std::optional<ImageSize> readImageSize(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<unsigned char> head(64 * 1024);
    in.read(reinterpret_cast<char*>(head.data()), std::streamsize(head.size()));
    head.resize(std::size_t(in.gcount()));
    // Neither reader checks bounds; the size tests before each use must cover the bytes they
    // touch.
    const auto be16 = [&](std::size_t i) { return (head[i] << 8) | head[i + 1]; };
    const auto be32 = [&](std::size_t i) {
        return int((unsigned(head[i]) << 24) | (head[i + 1] << 16) | (head[i + 2] << 8) |
                   head[i + 3]);
    };
    static constexpr unsigned char kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    // The 8-byte signature is followed by the IHDR chunk's 4-byte length and 4-byte type, which
    // puts the width at 16 and the height at 20, ending at byte 24.
    if (head.size() >= 24 && std::equal(kPng, kPng + 8, head.begin())) {
        return ImageSize{be32(16), be32(20)};
    }
    if (head.size() < 4 || head[0] != 0xFF || head[1] != 0xD8) {
        return std::nullopt;
    }
    // Walk the JPEG segments up to the frame header.
    std::size_t i = 2;
    // The furthest byte read for a segment is i + 8, the low byte of the width.
    while (i + 9 < head.size()) {
        if (head[i] != 0xFF) {
            return std::nullopt;
        }
        const int marker = head[i + 1];
        // C0 to CF are frame headers except C4 (Huffman tables), C8 (reserved) and CC (arithmetic
        // coding conditions).
        const bool frame =
            marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            // After the marker come a 2-byte length and a 1-byte precision, then the height before
            // the width.
            return ImageSize{be16(i + 7), be16(i + 5)};
        }
        // The stored length includes its own two bytes but not the marker's. A first segment at 2
        // with length 16 leads to the next marker at 20.
        i += 2 + std::size_t(be16(i + 2));
    }
    return std::nullopt;
}

}  // namespace assetgen
