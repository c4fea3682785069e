#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct HtmlColor {
    std::uint8_t r = 0, g = 0, b = 0, a = 255;
    bool operator==(const HtmlColor&) const = default;
};

// How a stretch of text looks. Sizes are relative to the view's base font size so one
// document reads the same on every screen density.
struct InlineStyle {
    bool bold = false;
    bool italic = false;
    bool underline = false;
    float fontScale = 1.0f;
    HtmlColor color{51, 51, 51, 255};
    std::string link;  // href of the enclosing link; empty outside links
    bool operator==(const InlineStyle&) const = default;
};

struct TextRun {
    std::string text;  // whitespace already collapsed; "\n" is a hard line break
    InlineStyle style;
};

enum class BlockKind { Paragraph, Heading, ListItem, Rule, Preformatted };
enum class TextAlign { Left, Center, Right };

struct HtmlBlock {
    BlockKind kind = BlockKind::Paragraph;
    int headingLevel = 0;  // 1-6 for headings
    int listDepth = 0;     // nesting of the enclosing lists, 1 for a top-level list
    int quoteDepth = 0;    // nesting of enclosing block quotes
    std::string marker;    // "•", "◦" or "3." for list items
    TextAlign align = TextAlign::Left;
    std::vector<TextRun> runs;
};

// A page reduced to what the web view lays out: a flat list of blocks of styled runs.
struct HtmlDocument {
    std::string title;
    std::optional<HtmlColor> background;  // the page colour from <body>, if it names one
    std::vector<HtmlBlock> blocks;
    // Targets of in-page links ("#name"): element ids and <a name>, to the block they start.
    std::map<std::string, std::size_t, std::less<>> anchors;
};

// Parses any text as HTML (the parser repairs broken markup the way browsers do). Scripts,
// styles and the head are dropped; elements nested deeper than a sane limit are flattened
// into their ancestor's text so hostile nesting cannot exhaust the stack.
HtmlDocument parseHtml(std::string_view html);

// Reads a CSS colour: "#rgb", "#rrggbb", "rgb(r, g, b)", "rgba(r, g, b, a)" or a basic name.
std::optional<HtmlColor> parseCssColor(std::string_view text);

}  // namespace platform
