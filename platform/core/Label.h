#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/core/Node.h"

namespace platform {

class Resources;
class Texture;

enum class TextAlignment { Left, Center, Right };

// Text in a TrueType font (UTF-8, any script the font covers). The text is rasterised once
// and kept as a texture until the text, font, size, width or alignment changes; colour and
// opacity changes cost nothing. Anchored at its middle.
class Label : public Node {
  public:
    // A font file found through the resource search paths.
    static std::unique_ptr<Label> createWithTTF(Resources& res, std::string_view text,
                                                std::string_view fontFile, float fontSize,
                                                float maxLineWidth = 0,
                                                TextAlignment alignment = TextAlignment::Left);
    // A named system font; any name the machine has no file for falls back to the system font.
    static std::unique_ptr<Label> createWithSystemFont(
        Resources& res, std::string_view text, std::string_view fontName, float fontSize,
        float maxLineWidth = 0, TextAlignment alignment = TextAlignment::Left);

    Label(Resources& res, std::string fontFile, float fontSize);
    ~Label() override;

    void setString(std::string_view text);
    const std::string& getString() const { return text_; }
    // Multiplies the node colour and opacity.
    void setTextColor(Color4B color) { textColor_ = color; }
    Color4B textColor() const { return textColor_; }
    // Lines wrap at this width in points; 0 wraps only at line breaks.
    void setMaxLineWidth(float width);
    void setAlignment(TextAlignment alignment);
    void setFontSize(float size);
    float fontSize() const { return fontSize_; }
    // How many times the text has been rasterised.
    int renderCount() const { return renderCount_; }
    // False when no font could be opened: the label then shows nothing.
    bool hasFont() const { return hasFont_; }

  protected:
    void draw(Renderer& renderer, const Affine& world, Color4B tint) override;

  private:
    void render();

    Resources* res_;
    std::string fontFile_;
    float fontSize_;
    std::string text_;
    float maxLineWidth_ = 0;
    TextAlignment alignment_ = TextAlignment::Left;
    Color4B textColor_;
    std::unique_ptr<Texture> texture_;
    Size textSize_;
    int renderCount_ = 0;
    bool hasFont_ = false;
};

}  // namespace platform
