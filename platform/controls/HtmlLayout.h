#pragma once

#include <string>
#include <vector>

#include "platform/controls/HtmlDocument.h"

namespace platform {

// The font a run is drawn in, in pixels.
struct RunFont {
    float size = 16.0f;
    bool bold = false;
    bool italic = false;
    bool operator==(const RunFont&) const = default;
};

// Measures text for layout. The web view measures with the font it draws with; tests use a
// fixed-advance measure so line boxes can be checked by hand.
class TextMeasure {
  public:
    virtual ~TextMeasure() = default;
    virtual float advance(std::string_view utf8, const RunFont& font) const = 0;
    virtual float lineHeight(const RunFont& font) const = 0;
    virtual float ascent(const RunFont& font) const = 0;
};

// Sizes of the page in pixels at scale 1; the web view multiplies them by its content scale.
struct HtmlLayoutStyle {
    float baseFontSize = 16.0f;
    float pagePadding = 16.0f;
    float paragraphSpacing = 10.0f;
    float lineSpacing = 1.35f;  // line box height as a factor of the font's line height
    float listIndent = 26.0f;   // per nesting level
    float quoteIndent = 18.0f;
    float ruleThickness = 1.0f;
};

// One piece of text of one style on one line, at x from the line box's left edge.
struct LineFragment {
    std::string text;
    float x = 0;
    float width = 0;
    RunFont font;
    InlineStyle style;
    bool isMarker = false;  // a list bullet or number, drawn left of the item's text
};

struct LineBox {
    float x = 0;  // left edge, page coordinates (origin top left, y down)
    float y = 0;  // top edge
    float width = 0;
    float height = 0;
    float baseline = 0;  // from the top edge
    std::size_t block = 0;
    BlockKind kind = BlockKind::Paragraph;
    std::vector<LineFragment> fragments;
};

struct LinkArea {
    float x = 0, y = 0, width = 0, height = 0;
    std::string href;
};

struct HtmlLayout {
    float width = 0;
    float height = 0;  // the whole page, padding included
    std::vector<LineBox> lines;
    std::vector<LinkArea> links;
    std::vector<float> blockTops;  // the top of each block's first line, by block index

    // The link under a point in page coordinates, or null.
    const LinkArea* linkAt(float x, float y) const;
};

// Breaks the document into lines of at most `width` pixels: Latin text at spaces, Chinese
// and Japanese text between any two characters except before closing and after opening
// punctuation, and a word longer than a line between its characters.
HtmlLayout layoutHtml(const HtmlDocument& doc, float width, const TextMeasure& measure,
                      const HtmlLayoutStyle& style = {});

}  // namespace platform
