/*
 * Turns HTML into a flat list of styled text blocks, plus a title, a background colour and a table
 * from anchor names to block indexes. parseHtml() lets Gumbo build the tree, then Builder walks it
 * in document order, passing a Context of inherited style down by copy. Text gathers in one
 * current block, which flush() moves into the document whenever a block element starts or ends.
 * Whitespace and anchor names are held back as pending state until visible text shows where they
 * belong, so finish() has to run after the walk to store what is left.
 */
#include "platform/controls/HtmlDocument.h"

#include <gumbo.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>
#include <memory>
#include <utility>

#include "platform/controls/Utf8.h"

namespace platform {

namespace {

// Deeper than any real document nests; past it text is still kept, structure is not.
constexpr int kMaxElementDepth = 200;
// A font scale of 1.0 stands for this many pixels, so 24px is stored as 1.5.
constexpr float kBaseFontPx = 16.0f;
constexpr HtmlColor kLinkColor{25, 118, 210, 255};

// Works byte by byte. The unsigned char parameter matters because std::tolower is undefined for
// negative values, which UTF-8 bytes can be in a plain char.
std::string lower(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

// Returns a view into the same characters without copying, so the result must not outlive the text
// it was cut from.
std::string_view trim(std::string_view text) {
    const auto isSpace = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
    return text;
}

// Gives -1 for anything but a hex digit; parseCssColor() checks all digits that way before it
// combines them.
int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Reads a number at the front of text; returns false when there is none.
bool readNumber(std::string_view& text, float& value) {
    text = trim(text);
    // strtof needs a terminated string and a view has none, hence the copy, capped at 32
    // characters.
    const std::string copy(text.substr(0, std::min<std::size_t>(text.size(), 32)));
    char* end = nullptr;
    const float number = std::strtof(copy.c_str(), &end);
    if (end == copy.c_str()) return false;
    value = number;
    // The view moves past the number so the caller can read the unit next: "1.5em" gives 1.5 and
    // leaves "em".
    text.remove_prefix(static_cast<std::size_t>(end - copy.c_str()));
    return true;
}

// The fraction is cut off, not rounded: 127.5 becomes 127.
std::uint8_t clampByte(float v) {
    return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 255.0f));
}

struct Declaration {
    std::string property;
    std::string value;
};

// Splits at semicolons, then at the first colon of each piece. Both halves are trimmed and
// lowercased so callers can compare them directly: "Color: Red; bold" gives one declaration, color
// with red, because a piece without a colon is skipped.
std::vector<Declaration> parseStyleAttribute(std::string_view style) {
    std::vector<Declaration> out;
    while (!style.empty()) {
        const auto semi = style.find(';');
        const auto item = style.substr(0, semi);
        style = semi == std::string_view::npos ? std::string_view() : style.substr(semi + 1);
        const auto colon = item.find(':');
        if (colon == std::string_view::npos) continue;
        out.push_back({lower(trim(item.substr(0, colon))), lower(trim(item.substr(colon + 1)))});
    }
    return out;
}

// Font sizes in px, pt, em, % and the keywords, as a factor of the 16 px base.
std::optional<float> parseFontScale(std::string_view value, float inherited) {
    // These scales are relative to the base size, not to the surrounding text. The 0 beside
    // "smaller" is a marker, not a size: it sends the loop below to the inherited scale instead.
    static constexpr std::array<std::pair<std::string_view, float>, 8> kKeywords{
        {{"xx-small", 0.6f},
         {"x-small", 0.75f},
         {"small", 0.89f},
         {"medium", 1.0f},
         {"large", 1.2f},
         {"x-large", 1.5f},
         {"xx-large", 2.0f},
         {"smaller", 0.0f}}};
    for (const auto& [name, scale] : kKeywords) {
        if (value == name) return scale > 0 ? scale : inherited * 0.85f;
    }
    if (value == "larger") return inherited * 1.2f;
    float number = 0;
    std::string_view rest = value;
    if (!readNumber(rest, number) || number <= 0) return std::nullopt;
    rest = trim(rest);
    float scale = 0;
    if (rest == "px" || rest.empty()) {
        // A bare number counts as pixels, so "24" and "24px" both give 1.5.
        scale = number / kBaseFontPx;
    } else if (rest == "pt") {
        // A point is 4/3 of a pixel: 12pt is 16px, which gives 1.0.
        scale = number * 4.0f / 3.0f / kBaseFontPx;
    } else if (rest == "em" || rest == "rem") {
        // em multiplies the inherited scale while rem ignores it: inside text at 1.2, 1.5em gives
        // 1.8 and 1.5rem gives 1.5.
        scale = rest == "em" ? number * inherited : number;
    } else if (rest == "%") {
        scale = number / 100.0f * inherited;
    } else {
        return std::nullopt;
    }
    // A zero or giant font would make an unreadable or endless page.
    return std::clamp(scale, 0.5f, 4.0f);
}

// What an element passes down to its children. visitElement() changes its own copy, so a style set
// inside one element cannot leak to its siblings.
struct Context {
    InlineStyle style;
    TextAlign align = TextAlign::Left;
    int quoteDepth = 0;
    int listDepth = 0;
    bool preformatted = false;
};

// One entry per list being walked; next is the number the following ordered item will take.
struct ListState {
    bool ordered = false;
    int next = 1;
};

// Walks the tree and writes blocks into the document it was given, which must outlive it. At any
// moment at most one block is open. Call visit() on the root and then finish(), since the last
// block is otherwise never stored.
class Builder {
  public:
    explicit Builder(HtmlDocument& doc) : doc_(doc) {}

    // Sorts nodes by type: text goes to appendText(), the document node passes straight to its
    // children, and elements go to visitElement() until the depth limit. Other node types, such as
    // comments, are ignored.
    void visit(const GumboNode* node, const Context& ctx, int depth) {
        if (node->type == GUMBO_NODE_TEXT || node->type == GUMBO_NODE_WHITESPACE ||
            node->type == GUMBO_NODE_CDATA) {
            appendText(node->v.text.text, ctx);
            return;
        }
        if (node->type != GUMBO_NODE_ELEMENT && node->type != GUMBO_NODE_DOCUMENT &&
            node->type != GUMBO_NODE_TEMPLATE) {
            return;
        }
        if (node->type == GUMBO_NODE_DOCUMENT) {
            visitChildren(node->v.document.children, ctx, depth);
            return;
        }
        if (depth >= kMaxElementDepth) {
            appendAllText(node, ctx);
            return;
        }
        visitElement(node, ctx, depth);
    }

    void finish() {
        // This comes first because the open block may still take the pending anchors itself; the
        // loop below handles names that are left over.
        flush();
        // Anchors after the last text point at the last block.
        if (!doc_.blocks.empty()) {
            for (std::string& name : pendingAnchors_) {
                doc_.anchors.emplace(std::move(name), doc_.blocks.size() - 1);
            }
        }
        // With no block at all there is nothing to point at, and the names are dropped.
        pendingAnchors_.clear();
    }

  private:
    void visitChildren(const GumboVector& children, const Context& ctx, int depth) {
        for (unsigned i = 0; i < children.length; ++i) {
            visit(static_cast<const GumboNode*>(children.data[i]), ctx, depth + 1);
        }
    }

    // Text of a subtree too deep to walk by recursion, collected with an explicit stack.
    void appendAllText(const GumboNode* root, const Context& ctx) {
        std::vector<const GumboNode*> stack{root};
        while (!stack.empty()) {
            const GumboNode* node = stack.back();
            stack.pop_back();
            if (node->type == GUMBO_NODE_TEXT || node->type == GUMBO_NODE_WHITESPACE) {
                appendText(node->v.text.text, ctx);
            } else if (node->type == GUMBO_NODE_ELEMENT) {
                const auto& children = node->v.element.children;
                // Children are pushed last to first, so popping the stack yields them in document
                // order.
                for (unsigned i = children.length; i > 0; --i) {
                    stack.push_back(static_cast<const GumboNode*>(children.data[i - 1]));
                }
            }
        }
    }

    // The view points into Gumbo's tree and is valid while the parse output lives. A missing
    // attribute and an empty one look the same to callers.
    static std::string_view attribute(const GumboNode* node, const char* name) {
        const GumboAttribute* attr = gumbo_get_attribute(&node->v.element.attributes, name);
        return attr ? std::string_view(attr->value) : std::string_view();
    }

    // Applies the old presentational attributes first and the style attribute after them, so the
    // latter wins where both set a value. A colour or size that cannot be parsed leaves the
    // inherited one in place. A null background means this element's background is ignored.
    static void applyStyle(const GumboNode* node, Context& ctx,
                           std::optional<HtmlColor>* background) {
        if (const auto color = parseCssColor(attribute(node, "color"))) ctx.style.color = *color;
        const auto align = lower(attribute(node, "align"));
        if (align == "center") ctx.align = TextAlign::Center;
        if (align == "right") ctx.align = TextAlign::Right;
        if (background) {
            if (const auto color = parseCssColor(attribute(node, "bgcolor"))) *background = color;
        }
        for (const auto& [property, value] : parseStyleAttribute(attribute(node, "style"))) {
            if (property == "color") {
                if (const auto color = parseCssColor(value)) ctx.style.color = *color;
            } else if (property == "font-weight") {
                // strtof returns 0 for words, so "normal" ends up below 600 and switches an
                // inherited bold off, while "700" switches it on.
                const float weight = std::strtof(value.c_str(), nullptr);
                ctx.style.bold = value == "bold" || value == "bolder" || weight >= 600;
            } else if (property == "font-style") {
                ctx.style.italic = value == "italic" || value == "oblique";
            } else if (property == "text-decoration" || property == "text-decoration-line") {
                // A value without "underline", such as "none", removes an inherited underline.
                ctx.style.underline = value.find("underline") != std::string::npos;
            } else if (property == "font-size") {
                if (const auto scale = parseFontScale(value, ctx.style.fontScale)) {
                    ctx.style.fontScale = *scale;
                }
            } else if (property == "text-align") {
                if (value == "center") ctx.align = TextAlign::Center;
                if (value == "right" || value == "end") ctx.align = TextAlign::Right;
                if (value == "left" || value == "start" || value == "justify") {
                    ctx.align = TextAlign::Left;
                }
            } else if ((property == "background-color" || property == "background") && background) {
                if (const auto color = parseCssColor(value)) *background = color;
            }
        }
    }

    // Handles the tags with special treatment first, then computes the element's own context and
    // sends it to the matching branch: list, list item, heading, preformatted, other block, or
    // inline. The block branches flush before and after their children, so text on either side
    // never joins theirs.
    void visitElement(const GumboNode* node, const Context& parent, int depth) {
        const GumboTag tag = node->v.element.tag;
        switch (tag) {
            case GUMBO_TAG_HEAD:
                visitHead(node);
                return;
            // Returning here drops the whole subtree, so script source and control labels do not
            // show up as text.
            case GUMBO_TAG_SCRIPT:
            case GUMBO_TAG_STYLE:
            case GUMBO_TAG_NOSCRIPT:
            case GUMBO_TAG_TEMPLATE:
            case GUMBO_TAG_IFRAME:
            case GUMBO_TAG_OBJECT:
            case GUMBO_TAG_SVG:
            case GUMBO_TAG_BUTTON:
            case GUMBO_TAG_INPUT:
            case GUMBO_TAG_SELECT:
                return;
            case GUMBO_TAG_BR:
                appendBreak(parent);
                return;
            case GUMBO_TAG_HR: {
                // The open block is closed so the rule lands after the text before it. The rule is
                // then stored directly, because flush() discards a block that has no text.
                flush();
                HtmlBlock rule;
                rule.kind = BlockKind::Rule;
                doc_.blocks.push_back(std::move(rule));
                return;
            }
            case GUMBO_TAG_IMG: {
                // No pictures are fetched; the alternative text keeps the sentence whole.
                const auto alt = attribute(node, "alt");
                if (!alt.empty()) appendText(alt, parent);
                return;
            }
            default:
                break;
        }

        Context ctx = parent;
        // The html element is visited before body, so a background on body replaces one set on
        // html. Other elements pass null and cannot change the page colour.
        const bool isBody = tag == GUMBO_TAG_BODY || tag == GUMBO_TAG_HTML;
        applyStyle(node, ctx, isBody ? &doc_.background : nullptr);
        applyTagStyle(node, tag, ctx);

        const bool startsBlock = tag == GUMBO_TAG_UL || tag == GUMBO_TAG_OL ||
                                 tag == GUMBO_TAG_MENU || tag == GUMBO_TAG_LI ||
                                 headingLevel(tag) > 0 || tag == GUMBO_TAG_PRE || isBlock(tag);
        // An element's anchor belongs to the block its first text lands in.
        if (startsBlock) flush();
        // The name is noted after the flush above; noted earlier, it would be attached to the
        // block that just ended.
        noteAnchor(node, tag);

        if (tag == GUMBO_TAG_UL || tag == GUMBO_TAG_OL || tag == GUMBO_TAG_MENU) {
            flush();
            ctx.listDepth = parent.listDepth + 1;
            const auto start = attribute(node, "start");
            // atoi can read the view's data because Gumbo's attribute values are terminated
            // strings. With start="5" the items are numbered from 5.
            lists_.push_back({tag == GUMBO_TAG_OL, start.empty() ? 1 : std::atoi(start.data())});
            visitChildren(node->v.element.children, ctx, depth);
            flush();
            lists_.pop_back();
            return;
        }
        if (tag == GUMBO_TAG_LI) {
            flush();
            // The number is taken even if the item turns out empty and flush() drops it, so an
            // empty second item leaves "1." followed by "3.".
            std::string marker = listMarker(ctx.listDepth);
            open(BlockKind::ListItem, ctx);
            // Set after open(), which replaces current_ and would erase an earlier marker.
            current_.marker = std::move(marker);
            visitChildren(node->v.element.children, ctx, depth);
            flush();
            return;
        }
        if (const int level = headingLevel(tag); level > 0) {
            flush();
            open(BlockKind::Heading, ctx);
            current_.headingLevel = level;
            visitChildren(node->v.element.children, ctx, depth);
            flush();
            return;
        }
        if (tag == GUMBO_TAG_PRE) {
            flush();
            ctx.preformatted = true;
            open(BlockKind::Preformatted, ctx);
            visitChildren(node->v.element.children, ctx, depth);
            flush();
            return;
        }
        if (isBlock(tag)) {
            flush();
            if (tag == GUMBO_TAG_BLOCKQUOTE) ctx.quoteDepth = parent.quoteDepth + 1;
            // No block is opened yet; ensureOpen() does that at the first text, using this
            // context. A wrapper div that holds nothing but other blocks therefore adds no block
            // of its own.
            blockContext_ = ctx;
            visitChildren(node->v.element.children, ctx, depth);
            flush();
            // Text that follows the element belongs to the parent again, so a quote depth raised
            // here must not carry over to it.
            blockContext_ = parent;
            return;
        }
        // A row is one block, so its cells are parted by a space: cells "a" and "b" read "a b".
        // Being merely pending, the space vanishes at the start and end of the row.
        if (tag == GUMBO_TAG_TD || tag == GUMBO_TAG_TH) pendingSpace_ = true;
        visitChildren(node->v.element.children, ctx, depth);
        if (tag == GUMBO_TAG_TD || tag == GUMBO_TAG_TH) pendingSpace_ = true;
    }

    // Collects names that links can jump to: the id of an element, and for an a tag its name as
    // well. They wait in pendingAnchors_ until flush() stores a block and its index is known.
    void noteAnchor(const GumboNode* node, GumboTag tag) {
        const auto id = trim(attribute(node, "id"));
        if (!id.empty()) pendingAnchors_.emplace_back(id);
        const auto name = tag == GUMBO_TAG_A ? trim(attribute(node, "name")) : std::string_view();
        if (!name.empty()) pendingAnchors_.emplace_back(name);
    }

    // Reads the title element and skips everything else in the head, so no head content reaches
    // the blocks.
    void visitHead(const GumboNode* head) {
        const auto& children = head->v.element.children;
        for (unsigned i = 0; i < children.length; ++i) {
            const auto* child = static_cast<const GumboNode*>(children.data[i]);
            if (child->type != GUMBO_NODE_ELEMENT || child->v.element.tag != GUMBO_TAG_TITLE) {
                continue;
            }
            for (unsigned j = 0; j < child->v.element.children.length; ++j) {
                const auto* text = static_cast<const GumboNode*>(child->v.element.children.data[j]);
                if (text->type == GUMBO_NODE_TEXT) doc_.title += trim(text->v.text.text);
            }
        }
    }

    // Adds what the tag itself implies, on top of what applyStyle() has already set. Scales are
    // multiplied, so nesting adds up: small inside small gives 0.85 * 0.85, about 0.72.
    static void applyTagStyle(const GumboNode* node, GumboTag tag, Context& ctx) {
        switch (tag) {
            case GUMBO_TAG_B:
            case GUMBO_TAG_STRONG:
            case GUMBO_TAG_TH:
            case GUMBO_TAG_DT:
                ctx.style.bold = true;
                break;
            case GUMBO_TAG_I:
            case GUMBO_TAG_EM:
            case GUMBO_TAG_CITE:
            case GUMBO_TAG_VAR:
            case GUMBO_TAG_DFN:
                ctx.style.italic = true;
                break;
            case GUMBO_TAG_U:
            case GUMBO_TAG_INS:
                ctx.style.underline = true;
                break;
            case GUMBO_TAG_SMALL:
            case GUMBO_TAG_SUB:
            case GUMBO_TAG_SUP:
                ctx.style.fontScale *= 0.85f;
                break;
            case GUMBO_TAG_BIG:
                ctx.style.fontScale *= 1.2f;
                break;
            case GUMBO_TAG_A: {
                const auto href = trim(attribute(node, "href"));
                // An a tag without an href is just a jump target and keeps the look of the text
                // around it.
                if (!href.empty()) {
                    ctx.style.link = std::string(href);
                    ctx.style.underline = true;
                    if (attribute(node, "style").find("color") == std::string_view::npos) {
                        ctx.style.color = kLinkColor;
                    }
                }
                break;
            }
            default:
                break;
        }
        if (const int level = headingLevel(tag); level > 0) {
            static constexpr std::array<float, 6> kScale{1.6f, 1.4f, 1.2f, 1.1f, 1.0f, 0.9f};
            ctx.style.bold = true;
            // An inline font-size on the heading itself wins over the default step.
            if (attribute(node, "style").find("font-size") == std::string_view::npos) {
                // The step multiplies the inherited scale: an h1 inside text at 1.2 becomes 1.92.
                ctx.style.fontScale *= kScale[static_cast<std::size_t>(level - 1)];
            }
        }
    }

    // Zero means the tag is not a heading. Callers test for that before using the level, which
    // applyTagStyle() turns into an array index.
    static int headingLevel(GumboTag tag) {
        switch (tag) {
            case GUMBO_TAG_H1:
                return 1;
            case GUMBO_TAG_H2:
                return 2;
            case GUMBO_TAG_H3:
                return 3;
            case GUMBO_TAG_H4:
                return 4;
            case GUMBO_TAG_H5:
                return 5;
            case GUMBO_TAG_H6:
                return 6;
            default:
                return 0;
        }
    }

    // Lists, list items, headings and pre are absent because visitElement() handles them in
    // branches of their own before it asks here. Tags that give false are treated as inline, table
    // cells included.
    static bool isBlock(GumboTag tag) {
        switch (tag) {
            case GUMBO_TAG_P:
            case GUMBO_TAG_DIV:
            case GUMBO_TAG_SECTION:
            case GUMBO_TAG_ARTICLE:
            case GUMBO_TAG_HEADER:
            case GUMBO_TAG_FOOTER:
            case GUMBO_TAG_MAIN:
            case GUMBO_TAG_NAV:
            case GUMBO_TAG_ASIDE:
            case GUMBO_TAG_ADDRESS:
            case GUMBO_TAG_FIGURE:
            case GUMBO_TAG_FIGCAPTION:
            case GUMBO_TAG_BLOCKQUOTE:
            case GUMBO_TAG_DL:
            case GUMBO_TAG_DT:
            case GUMBO_TAG_DD:
            case GUMBO_TAG_TABLE:
            case GUMBO_TAG_TR:
            case GUMBO_TAG_CAPTION:
            case GUMBO_TAG_CENTER:
            case GUMBO_TAG_BODY:
            case GUMBO_TAG_HTML:
            case GUMBO_TAG_FORM:
            case GUMBO_TAG_FIELDSET:
            case GUMBO_TAG_DETAILS:
            case GUMBO_TAG_SUMMARY:
                return true;
            default:
                return false;
        }
    }

    // Advances the counter of an ordered list, so it must be called once per item. Bullets
    // alternate with depth: 1 gives "•", 2 gives "◦", 3 gives "•" again. An item outside any list
    // gets the plain bullet.
    std::string listMarker(int depth) {
        if (lists_.empty()) return "•";
        ListState& list = lists_.back();
        if (list.ordered) return std::to_string(list.next++) + ".";
        return depth % 2 == 1 ? "•" : "◦";
    }

    // Overwrites current_ without saving it, so an open block has to be flushed beforehand.
    // Pending space is cleared because a block must not begin with one.
    void open(BlockKind kind, const Context& ctx) {
        current_ = HtmlBlock{};
        current_.kind = kind;
        current_.listDepth = ctx.listDepth;
        current_.quoteDepth = ctx.quoteDepth;
        current_.align = ctx.align;
        hasContent_ = false;
        pendingSpace_ = false;
        opened_ = true;
    }

    void ensureOpen(const Context& ctx) {
        if (opened_) return;
        // Loose text directly inside a list item's parent or the body becomes its own block,
        // aligned by the innermost block element around it.
        Context block = blockContext_;
        block.listDepth = ctx.listDepth;
        open(BlockKind::Paragraph, block);
        // The alignment in force at the block's first text has the last word and then holds for
        // the whole block.
        current_.align = ctx.align;
    }

    // Ends the open block and stores it if any text is left after trimming. Calling it with
    // nothing open is harmless, so the branches of visitElement() can call it freely.
    void flush() {
        if (opened_ && (hasContent_ || current_.kind == BlockKind::Rule)) {
            // Trailing hard breaks and spaces would only add an empty last line.
            while (!current_.runs.empty()) {
                std::string& text = current_.runs.back().text;
                while (!text.empty() && (text.back() == ' ' || text.back() == '\n')) {
                    text.pop_back();
                }
                // Trimming stops at the first run, counted from the end, that still has text; runs
                // emptied on the way are removed.
                if (!text.empty()) break;
                current_.runs.pop_back();
            }
            // A paragraph holding just a line break is empty by now and is dropped. Its anchors
            // stay pending and go to the next stored block.
            if (!current_.runs.empty()) {
                for (std::string& name : pendingAnchors_) {
                    // The size before the push is the index this block is about to get: with three
                    // blocks stored, the anchor points at 3.
                    doc_.anchors.emplace(std::move(name), doc_.blocks.size());
                }
                pendingAnchors_.clear();
                doc_.blocks.push_back(std::move(current_));
            }
        }
        current_ = HtmlBlock{};
        opened_ = false;
        hasContent_ = false;
        pendingSpace_ = false;
    }

    // Neighbouring text of equal style shares one run, while a style change starts a new one. The
    // reference points into the runs vector, so it must not be kept across another call or a
    // flush.
    std::string& runFor(const InlineStyle& style) {
        if (current_.runs.empty() || !(current_.runs.back().style == style)) {
            current_.runs.push_back({{}, style});
        }
        return current_.runs.back().text;
    }

    void appendBreak(const Context& ctx) {
        ensureOpen(ctx);
        runFor(ctx.style) += '\n';
        hasContent_ = true;
        // Together with the next line this removes spaces on both sides of the break: "a <br> b"
        // becomes "a", a newline and "b".
        pendingSpace_ = false;
        lastChar_ = U'\n';
    }

    // Collapses whitespace as a browser does. A gap is only remembered, and written as one space
    // when the next visible character arrives. The memory outlives the call, so a gap may begin in
    // one text node and end in another, across inline tags.
    void appendText(std::string_view text, const Context& ctx) {
        if (ctx.preformatted) {
            ensureOpen(ctx);
            std::string& run = runFor(ctx.style);
            // Spaces and line breaks are kept as they are; a tab becomes one space.
            for (char c : text) run += c == '\t' ? ' ' : c;
            if (!text.empty()) hasContent_ = true;
            return;
        }
        std::size_t at = 0;
        while (at < text.size()) {
            const CodePoint cp = decodeUtf8(text, at);
            at += cp.length;
            const char32_t c = cp.value;
            // The no-break space is not in this list, so it is kept as an ordinary character.
            if (c == U' ' || c == U'\t' || c == U'\n' || c == U'\r' || c == U'\f') {
                pendingSpace_ = true;
                // One line break anywhere in the gap is enough, even with spaces around it.
                pendingNewline_ = pendingNewline_ || c == U'\n';
                continue;
            }
            // Opening waits for a visible character, so the whitespace between two block tags
            // creates no empty paragraph.
            ensureOpen(ctx);
            std::string& run = runFor(ctx.style);
            // A line break in the source between two Chinese characters is not a word gap.
            const bool dropSpace = pendingNewline_ && isWideScript(c) && isWideScript(lastChar_);
            // The space goes into the run of the word after the gap: in "one <b>two</b>" the bold
            // run holds " two". Nothing is written at the start of a block or right after a line
            // break.
            if (pendingSpace_ && hasContent_ && lastChar_ != U'\n' && !dropSpace) run += ' ';
            pendingSpace_ = false;
            pendingNewline_ = false;
            appendUtf8(run, c);
            hasContent_ = true;
            lastChar_ = c;
        }
    }

    HtmlDocument& doc_;
    // The block being filled; its contents count only while opened_ is true.
    HtmlBlock current_;
    // Context of the innermost block element being visited, used for text that has no block open
    // yet.
    Context blockContext_;
    // Nested lists form a stack with the innermost at the back, so an outer list resumes its
    // numbering when an inner one ends.
    std::vector<ListState> lists_;
    std::vector<std::string> pendingAnchors_;
    bool opened_ = false;
    // True once the block has received a character or a break, which is what allows a pending
    // space to be written.
    bool hasContent_ = false;
    bool pendingSpace_ = false;
    bool pendingNewline_ = false;
    char32_t lastChar_ = 0;
};

// The output must be destroyed with the same options it was parsed with, since they carry the
// matching deallocator.
struct GumboOutputDeleter {
    void operator()(GumboOutput* output) const {
        gumbo_destroy_output(&kGumboDefaultOptions, output);
    }
};

}  // namespace

// Accepts hex, rgb()/rgba() and a short list of names, in any letter case. Anything else gives
// nullopt, which callers take as "leave the colour as it is".
std::optional<HtmlColor> parseCssColor(std::string_view text) {
    const std::string value = lower(trim(text));
    if (value.empty()) return std::nullopt;
    if (value[0] == '#') {
        const std::string_view hex = std::string_view(value).substr(1);
        if (!std::all_of(hex.begin(), hex.end(), [](char c) { return hexDigit(c) >= 0; })) {
            return std::nullopt;
        }
        const auto pair = [&](std::size_t i) {
            return static_cast<std::uint8_t>(hexDigit(hex[i]) * 16 + hexDigit(hex[i + 1]));
        };
        const auto single = [&](std::size_t i) {
            // Doubling a digit is the same as multiplying by 17: "f" is 15 * 17 = 255, just like
            // "ff".
            return static_cast<std::uint8_t>(hexDigit(hex[i]) * 17);
        };
        if (hex.size() == 3) return HtmlColor{single(0), single(1), single(2), 255};
        if (hex.size() == 6) return HtmlColor{pair(0), pair(2), pair(4), 255};
        if (hex.size() == 8) return HtmlColor{pair(0), pair(2), pair(4), pair(6)};
        return std::nullopt;
    }
    // A prefix test, so "rgba(" takes this path too.
    if (value.rfind("rgb", 0) == 0) {
        const auto open = value.find('(');
        const auto close = value.find(')');
        if (open == std::string::npos || close == std::string::npos || close < open) {
            return std::nullopt;
        }
        std::string_view args = std::string_view(value).substr(open + 1, close - open - 1);
        // Alpha starts at 1, so a colour with three numbers is opaque.
        std::array<float, 4> parts{0, 0, 0, 1};
        std::size_t count = 0;
        while (count < parts.size()) {
            if (!readNumber(args, parts[count])) break;
            ++count;
            args = trim(args);
            if (!args.empty() && args.front() == '%') {
                parts[count - 1] *= 2.55f;
                args.remove_prefix(1);
            }
            args = trim(args);
            // Separators are optional, which admits both notations: "1, 2, 3" and "1 2 3 / 0.5",
            // where the alpha of 0.5 becomes 127.
            if (!args.empty() && (args.front() == ',' || args.front() == '/'))
                args.remove_prefix(1);
        }
        if (count < 3) return std::nullopt;
        return HtmlColor{clampByte(parts[0]), clampByte(parts[1]), clampByte(parts[2]),
                         clampByte(parts[3] * 255.0f)};
    }
    static constexpr std::array<std::pair<std::string_view, HtmlColor>, 16> kNames{
        {{"black", {0, 0, 0, 255}},
         {"white", {255, 255, 255, 255}},
         {"red", {255, 0, 0, 255}},
         {"green", {0, 128, 0, 255}},
         {"blue", {0, 0, 255, 255}},
         {"gray", {128, 128, 128, 255}},
         {"grey", {128, 128, 128, 255}},
         {"silver", {192, 192, 192, 255}},
         {"maroon", {128, 0, 0, 255}},
         {"navy", {0, 0, 128, 255}},
         {"orange", {255, 165, 0, 255}},
         {"purple", {128, 0, 128, 255}},
         {"teal", {0, 128, 128, 255}},
         {"olive", {128, 128, 0, 255}},
         {"brown", {165, 42, 42, 255}},
         {"darkred", {139, 0, 0, 255}}}};
    for (const auto& [name, color] : kNames) {
        if (value == name) return color;
    }
    return std::nullopt;
}

// Everything kept in the result is copied out of the tree, so the document stays valid after the
// parse output is destroyed on return.
HtmlDocument parseHtml(std::string_view html) {
    HtmlDocument doc;
    const std::unique_ptr<GumboOutput, GumboOutputDeleter> output(
        gumbo_parse_with_options(&kGumboDefaultOptions, html.data(), html.size()));
    if (!output) return doc;
    Builder builder(doc);
    builder.visit(output->document, Context{}, 0);
    // Stores the block still open at the end of the input and places the anchors still waiting.
    builder.finish();
    return doc;
}

}  // namespace platform
