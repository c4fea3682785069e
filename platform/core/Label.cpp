/*
 * Shows text as one white texture that is coloured at draw time. The text, line width, alignment
 * and font size all feed render(), which picks a font, rasterises at device pixels and sets the
 * node's content size in points; the setters call it only when a value changes. draw() places and
 * tints the finished texture and shows nothing until render() has made one. Pixel measures are
 * divided by the content scale factor before they become layout sizes, and the two units must not
 * be mixed.
 */
#include "platform/core/Label.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/core/Log.h"
#include "platform/core/Renderer.h"
#include "platform/core/Resources.h"
#include "platform/core/Texture.h"

namespace platform {

namespace {

int ttfAlign(TextAlignment a) {
    switch (a) {
        case TextAlignment::Left:
            return TTF_WRAPPED_ALIGN_LEFT;
        case TextAlignment::Center:
            return TTF_WRAPPED_ALIGN_CENTER;
        case TextAlignment::Right:
            return TTF_WRAPPED_ALIGN_RIGHT;
    }
    // Reached only by a value outside the named enumerators.
    return TTF_WRAPPED_ALIGN_LEFT;
}

// The code points of UTF-8 text; a broken sequence yields U+FFFD and moves on one byte.
std::vector<Uint32> codePoints(std::string_view text) {
    std::vector<Uint32> out;
    for (std::size_t i = 0; i < text.size();) {
        const auto b = static_cast<unsigned char>(text[i]);
        // The lead byte gives the length, and 0 marks a byte that cannot start a sequence. For C3
        // A9, C3 >> 5 is 6, so the length is 2; the mask 0x7F >> 2 keeps 3, and the loop below
        // makes (3 << 6) | 0x29 = 0xE9.
        const int len = b < 0x80         ? 1
                        : (b >> 5) == 6  ? 2
                        : (b >> 4) == 14 ? 3
                        : (b >> 3) == 30 ? 4
                                         : 0;
        // Also catches a sequence cut off by the end of the text, which keeps text[i + k] below in
        // range.
        if (len == 0 || i + len > text.size()) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        Uint32 cp = len == 1 ? b : b & (0x7F >> len);
        bool ok = true;
        for (int k = 1; k < len; ++k) {
            const auto c = static_cast<unsigned char>(text[i + k]);
            ok = ok && (c >> 6) == 2;
            cp = (cp << 6) | (c & 0x3F);
        }
        out.push_back(ok ? cp : 0xFFFD);
        // After a broken sequence the bytes behind its lead byte are read afresh: E2 41 42 gives
        // U+FFFD, 'A', 'B'.
        i += ok ? static_cast<std::size_t>(len) : 1;
    }
    return out;
}

bool coversText(TTF_Font* font, std::string_view text) {
    for (const Uint32 cp : codePoints(text)) {
        // These steer the layout and need no glyph, so a font lacking them can still cover the
        // text.
        if (cp == '\n' || cp == '\r' || cp == '\t') continue;
        if (TTF_GlyphIsProvided32(font, cp) == 0) return false;
    }
    return true;
}

}  // namespace

// Only stores the settings, with 1 in place of a size of zero or less; there is no texture before
// the first render().
Label::Label(Resources& res, std::string fontFile, float fontSize)
    : res_(&res), fontFile_(std::move(fontFile)), fontSize_(fontSize > 0 ? fontSize : 1) {
    setAnchorPoint({0.5f, 0.5f});
}

// Defined here because the header only forward-declares Texture, and unique_ptr needs the complete
// type to destroy it.
Label::~Label() = default;

std::unique_ptr<Label> Label::createWithTTF(Resources& res, std::string_view text,
                                            std::string_view fontFile, float fontSize,
                                            float maxLineWidth, TextAlignment alignment) {
    auto label = std::make_unique<Label>(res, std::string(fontFile), fontSize);
    // The fields are set directly, not through the setters, so the text is rasterised once and not
    // once per setting.
    label->maxLineWidth_ = maxLineWidth;
    label->alignment_ = alignment;
    label->text_ = std::string(text);
    label->render();
    return label;
}

std::unique_ptr<Label> Label::createWithSystemFont(Resources& res, std::string_view text,
                                                   std::string_view fontName, float fontSize,
                                                   float maxLineWidth, TextAlignment alignment) {
    // A name that is a font file we ship wins; anything else is the machine's system font.
    const std::string file = res.fullPath(fontName).empty() ? std::string() : std::string(fontName);
    return createWithTTF(res, text, file, fontSize, maxLineWidth, alignment);
}

void Label::setString(std::string_view text) {
    if (text == text_) return;
    text_ = std::string(text);
    render();
}

void Label::setMaxLineWidth(float width) {
    if (width == maxLineWidth_) return;
    maxLineWidth_ = width;
    render();
}

void Label::setAlignment(TextAlignment alignment) {
    if (alignment == alignment_) return;
    alignment_ = alignment;
    render();
}

void Label::setFontSize(float size) {
    // A size of zero or less is ignored and the old one stays, unlike in the constructor.
    if (size <= 0 || size == fontSize_) return;
    fontSize_ = size;
    render();
}

void Label::render() {
    ++renderCount_;
    // Dropped first, so that no early return below leaves the old text on show.
    texture_.reset();
    const float scale = res_->contentScaleFactor();
    // Beyond this a glyph is bigger than any screen; the clamp keeps absurd sizes harmless.
    constexpr float kMaxPixels = 1024;
    // 20 points at a scale of 2.5 open the font at 50 pixels. Clamping before rounding keeps the
    // result within 1 to 1024.
    const int pixels =
        static_cast<int>(std::lround(std::clamp(fontSize_ * scale, 1.0f, kMaxPixels)));
    TTF_Font* font = res_->font(fontFile_, pixels);
    // A shipped font without some of the glyphs (a rare character, an emoji) gives way to the
    // system font, when that one has them all, rather than showing boxes.
    if (font && !fontFile_.empty() && !coversText(font, text_)) {
        TTF_Font* fallback = res_->font("", pixels);
        if (fallback && fallback != font && coversText(fallback, text_)) font = fallback;
    }
    hasFont_ = font != nullptr;
    if (!font) {
        setContentSize({maxLineWidth_, 0});
        return;
    }
    const float lineHeight = static_cast<float>(TTF_FontLineSkip(font)) / scale;
    // An empty label still takes up one line's height, so its box does not collapse when the text
    // is cleared.
    if (text_.empty()) {
        textSize_ = {0, lineHeight};
        setContentSize({maxLineWidth_, lineHeight});
        return;
    }
    // Alignment is a state of the font object, not an argument of the render call, so it has to be
    // set before rendering.
    TTF_SetFontWrappedAlign(font, ttfAlign(alignment_));
    // Whole pixels, rounded down so that lines stay within the width: 100.3 points at a scale of
    // 1.5 wrap at 150. A negative width becomes 0, which breaks lines only at line breaks.
    const auto wrap = static_cast<Uint32>(std::max(0.0f, std::floor(maxLineWidth_ * scale)));
    // Rendered white; colour comes from the texture modulation at draw time.
    SDL_Surface* surface =
        TTF_RenderUTF8_Blended_Wrapped(font, text_.c_str(), SDL_Color{255, 255, 255, 255}, wrap);
    if (!surface) {
        logWarning("label", "cannot render text: ", TTF_GetError());
        textSize_ = {0, lineHeight};
        setContentSize({maxLineWidth_, lineHeight});
        return;
    }
    texture_ = std::make_unique<Texture>(SurfacePtr(surface));
    textSize_ = {static_cast<float>(texture_->pixelWidth()) / scale,
                 static_cast<float>(texture_->pixelHeight()) / scale};
    // The label is at least as wide as its line width, which leaves draw() room to align a
    // narrower block.
    setContentSize({std::max(maxLineWidth_, textSize_.width), textSize_.height});
}

void Label::draw(Renderer& renderer, const Affine& world, Color4B tint) {
    if (!texture_) return;
    const Color4B shown{mul8(tint.r, textColor_.r), mul8(tint.g, textColor_.g),
                        mul8(tint.b, textColor_.b), mul8(tint.a, textColor_.a)};
    // Lines are aligned inside the text block; the block is aligned inside the label's width.
    const float spare = contentSize().width - textSize_.width;
    // Text 120 wide in a label 200 wide has 80 to spare: it starts at 0, 40 or 80 for left, centre
    // and right.
    const float x = alignment_ == TextAlignment::Left     ? 0
                    : alignment_ == TextAlignment::Center ? spare / 2
                                                          : spare;
    // The source is measured in pixels, the destination in points; together they undo the scale
    // used in render().
    const Rect source{
        {0, 0},
        {static_cast<float>(texture_->pixelWidth()), static_cast<float>(texture_->pixelHeight())}};
    renderer.drawTexture(*texture_, world, {{x, 0}, textSize_}, source, false, shown);
}

}  // namespace platform
