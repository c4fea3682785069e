#pragma once

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/SpriteFrame.h"
#include "platform/core/Texture.h"

typedef struct _TTF_Font TTF_Font;

namespace platform {

class Texture;

// Files the scenes name by relative path ("plist/Chess-1.plist", "fonts/fzc.ttf"), found under
// the search roots, and loaded once: textures by path, sheets by file, fonts by file and size.
class Resources {
  public:
    Resources();
    ~Resources();
    Resources(const Resources&) = delete;
    Resources& operator=(const Resources&) = delete;

    void setSearchPaths(std::vector<std::string> roots) { roots_ = std::move(roots); }
    void addSearchPath(std::string root) { roots_.push_back(std::move(root)); }
    const std::vector<std::string>& searchPaths() const { return roots_; }
    // The file a relative (or absolute) name refers to, or empty when there is none.
    std::string fullPath(std::string_view name) const;
    // The bytes of a file found like any other resource, or nothing.
    std::optional<std::string> readFile(std::string_view name) const;

    // Pixels per point of the pictures: a picture of W pixels is W / factor points wide.
    void setContentScaleFactor(float factor) { contentScale_ = factor > 0 ? factor : 1; }
    float contentScaleFactor() const { return contentScale_; }

    // The cached texture of an image file, or null (with a logged warning) when it cannot load.
    std::shared_ptr<Texture> texture(std::string_view file);
    std::size_t cachedTextureCount() const { return textures_.size(); }
    // Registers pixels made by the program under a name that texture() and Sprite::create()
    // then find like a file. Replaces an earlier texture of that name.
    std::shared_ptr<Texture> addTexture(std::string name, SurfacePtr pixels);

    // Loads a sheet's frames. Loading a sheet again changes nothing. False when it cannot load.
    bool addSpriteSheet(std::string_view plistFile);
    bool isSheetLoaded(std::string_view plistFile) const;
    std::optional<SpriteFrame> spriteFrame(std::string_view frameName) const;

    // An open font of the file at a pixel size, or null. The system font is used for an empty
    // file name or one that does not exist.
    TTF_Font* font(std::string_view file, int pixelSize);
    // The font file behind system-font labels: the first CJK-capable font found on the machine.
    std::string systemFontFile() const;
    void setSystemFontFile(std::string file) { systemFont_ = std::move(file); }

  private:
    struct FontDeleter {
        void operator()(TTF_Font* f) const;
    };

    std::vector<std::string> roots_;
    float contentScale_ = 1;
    std::map<std::string, std::shared_ptr<Texture>, std::less<>> textures_;
    std::set<std::string, std::less<>> sheets_;
    std::map<std::string, SpriteFrame, std::less<>> frames_;
    // Font files are read once and kept: every size of a font reads its glyphs from memory
    // rather than seeking through the file for each new character. Declared before the fonts,
    // so the fonts that read them are closed first.
    std::map<std::string, std::vector<unsigned char>, std::less<>> fontFiles_;
    std::map<std::pair<std::string, int>, std::unique_ptr<TTF_Font, FontDeleter>> fonts_;
    std::string systemFont_;
};

}  // namespace platform
