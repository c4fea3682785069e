/*
 * Turns file names into ready textures, sprite frames and fonts, and keeps what it has loaded for
 * later calls. A name is first resolved to a path by fullPath, and that path is the cache key, so
 * different spellings of one file can share an entry. A sprite sheet loads its picture through the
 * texture cache, and its frames then share ownership of that texture. Failed loads are logged and
 * come back as null or false.
 */
#include "platform/core/Resources.h"

#include <SDL_image.h>
#include <SDL_ttf.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "platform/core/Log.h"
#include "platform/core/Texture.h"

namespace platform {

namespace fs = std::filesystem;

namespace {

// The error_code overload makes a missing or unreadable path count as false instead of throwing.
bool isFile(const fs::path& p) {
    std::error_code ec;
    return fs::is_regular_file(p, ec);
}

// An empty file gives an empty string; nullopt means that the file could not be opened.
std::optional<std::string> readWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Fonts with the Chinese glyphs the scenes show, in order of preference; the first that
// exists becomes the system font.
constexpr const char* kSystemFontCandidates[] = {
    "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc",
    "/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc",
    "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc",
    "/system/fonts/NotoSansCJK-Regular.ttc",
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
};

}  // namespace

Resources::Resources() = default;
Resources::~Resources() = default;

// SDL_ttf must still be initialised when this runs, so the font cache has to go before TTF_Quit.
void Resources::FontDeleter::operator()(TTF_Font* f) const {
    TTF_CloseFont(f);
}

// The first root holding the file wins, and the working directory is tried last. An empty result
// means not found. Normalising lets "ui/../a.png" and "a.png" under the root "res" both become
// "res/a.png", one cache key.
std::string Resources::fullPath(std::string_view name) const {
    if (name.empty()) return {};
    const fs::path p{std::string(name)};
    if (p.is_absolute()) return isFile(p) ? p.string() : std::string();
    for (const std::string& root : roots_) {
        const fs::path candidate = fs::path(root) / p;
        if (isFile(candidate)) return candidate.lexically_normal().string();
    }
    return isFile(p) ? p.string() : std::string();
}

std::optional<std::string> Resources::readFile(std::string_view name) const {
    const std::string path = fullPath(name);
    if (path.empty()) return std::nullopt;
    return readWholeFile(path);
}

// Replaces a texture already registered under the name; holders of the old one keep it alive
// through their own pointer.
std::shared_ptr<Texture> Resources::addTexture(std::string name, SurfacePtr pixels) {
    if (!pixels || name.empty()) return nullptr;
    auto texture = std::make_shared<Texture>(std::move(pixels));
    textures_.insert_or_assign(std::move(name), texture);
    return texture;
}

std::shared_ptr<Texture> Resources::texture(std::string_view file) {
    // Names given to addTexture are keyed as they stand, so they are looked up before the disk and
    // hide a file of the same name.
    if (const auto made = textures_.find(file); made != textures_.end()) return made->second;
    const std::string path = fullPath(file);
    if (path.empty()) {
        logWarning("resources", "image not found: ", file);
        return nullptr;
    }
    if (const auto it = textures_.find(path); it != textures_.end()) return it->second;
    SurfacePtr surface(IMG_Load(path.c_str()));
    if (!surface) {
        logWarning("resources", "cannot load image ", path, ": ", IMG_GetError());
        return nullptr;
    }
    auto texture = std::make_shared<Texture>(std::move(surface));
    textures_.emplace(path, texture);
    return texture;
}

bool Resources::isSheetLoaded(std::string_view plistFile) const {
    const std::string path = fullPath(plistFile);
    return !path.empty() && sheets_.contains(path);
}

bool Resources::addSpriteSheet(std::string_view plistFile) {
    const std::string path = fullPath(plistFile);
    if (path.empty()) {
        logWarning("resources", "sprite sheet not found: ", plistFile);
        return false;
    }
    // Loading a sheet again is a cheap success and leaves its frames as they are.
    if (sheets_.contains(path)) return true;
    const auto text = readWholeFile(path);
    std::string error;
    const auto sheet = text ? parseSpriteSheet(*text, &error) : std::nullopt;
    if (!sheet) {
        logWarning("resources", "bad sprite sheet ", path, ": ", text ? error : "unreadable");
        return false;
    }
    // The texture sits beside the sheet; without a name in the metadata it shares the stem.
    const fs::path dir = fs::path(path).parent_path();
    const fs::path textureFile = sheet->textureFile.empty()
                                     ? fs::path(path).replace_extension(".png")
                                     : dir / sheet->textureFile;
    auto texture = this->texture(textureFile.string());
    if (!texture) return false;
    const float tw = static_cast<float>(texture->pixelWidth());
    const float th = static_cast<float>(texture->pixelHeight());
    for (const auto& [name, g] : sheet->frames) {
        // A rotated frame takes up its size with the sides swapped. A 30x50 frame at x 980 covers
        // 50 pixels across and ends at 1030, outside a texture 1024 wide, though 980 + 30 would
        // fit.
        const Size stored = g.rotated ? Size{g.rect.size.height, g.rect.size.width} : g.rect.size;
        if (g.rect.origin.x + stored.width > tw || g.rect.origin.y + stored.height > th) {
            logWarning("resources", "frame ", name, " of ", path, " lies outside its texture");
            return false;
        }
    }
    // Runs after every frame has passed the bounds check, so a rejected sheet adds none. A frame
    // name already in use now points to this sheet.
    for (const auto& [name, g] : sheet->frames)
        frames_.insert_or_assign(name, SpriteFrame{texture, g});
    sheets_.insert(path);
    return true;
}

std::optional<SpriteFrame> Resources::spriteFrame(std::string_view frameName) const {
    const auto it = frames_.find(frameName);
    if (it == frames_.end()) return std::nullopt;
    return it->second;
}

// A font set explicitly is returned without checking that it exists; the environment and then the
// candidate list follow.
std::string Resources::systemFontFile() const {
    if (!systemFont_.empty()) return systemFont_;
    if (const char* env = std::getenv("TAVLON_SYSTEM_FONT"); env && isFile(env)) return env;
    for (const char* candidate : kSystemFontCandidates) {
        if (isFile(candidate)) return candidate;
    }
    return {};
}

// The cache owns the returned font, so callers must not close it. An unknown file falls back to
// the system font and shares its cache entries.
TTF_Font* Resources::font(std::string_view file, int pixelSize) {
    std::string path = fullPath(file);
    if (path.empty()) path = systemFontFile();
    if (path.empty()) {
        logWarning("resources", "no font for \"", file, "\" and no system font on this machine");
        return nullptr;
    }
    if (pixelSize < 1) pixelSize = 1;
    const auto key = std::make_pair(path, pixelSize);
    if (const auto it = fonts_.find(key); it != fonts_.end()) return it->second.get();
    // The file's bytes are read once per path and serve each pixel size opened from it.
    auto bytes = fontFiles_.find(path);
    if (bytes == fontFiles_.end()) {
        std::ifstream in(path, std::ios::binary);
        std::vector<unsigned char> data((std::istreambuf_iterator<char>(in)),
                                        std::istreambuf_iterator<char>());
        bytes = fontFiles_.emplace(path, std::move(data)).first;
    }
    TTF_Font* font = nullptr;
    if (!bytes->second.empty()) {
        // SDL does not copy this memory and the font goes on reading glyphs from it, so the bytes
        // must stay in place until the font is closed.
        SDL_RWops* rw =
            SDL_RWFromConstMem(bytes->second.data(), static_cast<int>(bytes->second.size()));
        // The 1 hands the stream to SDL_ttf, which closes it even on failure; the 0 picks the
        // first face of a collection.
        font = rw ? TTF_OpenFontIndexRW(rw, 1, pixelSize, 0) : nullptr;
    }
    if (!font) {
        logWarning("resources", "cannot open font ", path, ": ", TTF_GetError());
        return nullptr;
    }
    fonts_.emplace(key, std::unique_ptr<TTF_Font, FontDeleter>(font));
    return font;
}

}  // namespace platform
