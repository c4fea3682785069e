#pragma once

#include <map>
#include <string>
#include <tuple>

#include "platform/controls/HtmlLayout.h"

typedef struct _TTF_Font TTF_Font;

namespace platform {

class Resources;

// Measures with the TrueType font the web view draws with, at the screen's pixel density, so
// line boxes match the rendered text. Bold and italic are synthesised by the rasteriser when
// the font has no such faces.
class TtfTextMeasure final : public TextMeasure {
  public:
    // An empty font file means the machine's CJK-capable system font.
    TtfTextMeasure(Resources& resources, std::string fontFile);
    void setFontFile(std::string fontFile);

    float advance(std::string_view utf8, const RunFont& font) const override;
    float lineHeight(const RunFont& font) const override;
    float ascent(const RunFont& font) const override;

    // The font at the pixel size for `font`, with its style set; null when none can be opened.
    // The style stays set until the next call, so callers render right after asking.
    TTF_Font* styledFont(const RunFont& font) const;
    float pixelsPerPoint() const;

  private:
    Resources& resources_;
    std::string fontFile_;
    mutable std::map<std::tuple<std::string, int, bool, bool>, float> advances_;
    // Fonts by pixel size; the resources own them and keep them open.
    mutable std::map<int, TTF_Font*> fonts_;
};

}  // namespace platform
