#include "platform/controls/TtfTextMeasure.h"

#include <SDL_ttf.h>

#include <cmath>

#include "platform/core/Resources.h"

namespace platform {

namespace {

// Past this many entries the cache is dropped: long documents must not grow it forever.
constexpr std::size_t kMaxCachedAdvances = 20000;

}  // namespace

TtfTextMeasure::TtfTextMeasure(Resources& resources, std::string fontFile)
    : resources_(resources), fontFile_(std::move(fontFile)) {}

void TtfTextMeasure::setFontFile(std::string fontFile) {
    fontFile_ = std::move(fontFile);
    advances_.clear();
    fonts_.clear();
}

float TtfTextMeasure::pixelsPerPoint() const {
    return resources_.contentScaleFactor();
}

TTF_Font* TtfTextMeasure::styledFont(const RunFont& font) const {
    const int pixels = static_cast<int>(std::lround(font.size * pixelsPerPoint()));
    auto found = fonts_.find(pixels);
    if (found == fonts_.end())
        found = fonts_.emplace(pixels, resources_.font(fontFile_, pixels)).first;
    TTF_Font* ttf = found->second;
    if (!ttf) return nullptr;
    const int style = (font.bold ? TTF_STYLE_BOLD : 0) | (font.italic ? TTF_STYLE_ITALIC : 0);
    if (TTF_GetFontStyle(ttf) != style) TTF_SetFontStyle(ttf, style);
    return ttf;
}

float TtfTextMeasure::advance(std::string_view utf8, const RunFont& font) const {
    if (utf8.empty()) return 0;
    const int pixels = static_cast<int>(std::lround(font.size * pixelsPerPoint()));
    // Slanted text advances like upright text; the rasteriser's extra width for the slant
    // would otherwise open a gap after every italic stretch.
    const RunFont upright{font.size, font.bold, false};
    auto key = std::make_tuple(std::string(utf8), pixels, font.bold, false);
    if (const auto it = advances_.find(key); it != advances_.end()) return it->second;
    TTF_Font* ttf = styledFont(upright);
    int width = 0;
    if (!ttf || TTF_SizeUTF8(ttf, std::get<0>(key).c_str(), &width, nullptr) != 0) {
        // Without a font, an estimate keeps the layout usable (nothing is drawn anyway).
        width =
            static_cast<int>(static_cast<float>(utf8.size()) * font.size * 0.5f * pixelsPerPoint());
    }
    const float points = static_cast<float>(width) / pixelsPerPoint();
    if (advances_.size() >= kMaxCachedAdvances) advances_.clear();
    advances_.emplace(std::move(key), points);
    return points;
}

float TtfTextMeasure::lineHeight(const RunFont& font) const {
    TTF_Font* ttf = styledFont(font);
    if (!ttf) return font.size * 1.2f;
    return static_cast<float>(TTF_FontLineSkip(ttf)) / pixelsPerPoint();
}

float TtfTextMeasure::ascent(const RunFont& font) const {
    TTF_Font* ttf = styledFont(font);
    if (!ttf) return font.size;
    return static_cast<float>(TTF_FontAscent(ttf)) / pixelsPerPoint();
}

}  // namespace platform
