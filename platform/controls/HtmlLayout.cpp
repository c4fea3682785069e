/*
 * Turns styled blocks into positioned line boxes, link areas and block tops for a given page
 * width. layoutHtml walks the blocks from top to bottom, works out the column of each and hands
 * all but rules to a fresh BlockBreaker. That cuts the runs into measured pieces, gathers them in
 * line_ and flushes them into a LineBox when the text no longer fits. The running y goes into the
 * breaker and comes back moved past the block, so blocks have to be laid out in order.
 */
#include "platform/controls/HtmlLayout.h"

#include <algorithm>

#include "platform/controls/Utf8.h"

namespace platform {

namespace {

constexpr float kMarkerGap = 6.0f;
constexpr float kMinTextWidth = 24.0f;

// The smallest unit the line breaker moves: text of one run between two break chances.
struct Piece {
    std::size_t run = 0;
    std::string text;
    float width = 0;
    bool breakBefore = false;  // a line may end just before this piece
    bool space = false;        // collapsible: hangs at a line end, dropped at a line start
    bool hardBreak = false;
};

// prev is 0 at the start of the text and after a hard break. The punctuation rules are tested
// before the wide-script rule, so a character that may not start a line stays with the one before
// it even in wide text. "a-b" may break after the hyphen, while "--" stays whole.
bool canBreakBetween(char32_t prev, char32_t c) {
    if (prev == 0 || c == U' ') return false;
    if (prev == U' ') return true;
    if (isLineStartForbidden(c) || isLineEndForbidden(prev)) return false;
    if (isWideScript(c) || isWideScript(prev)) return true;
    return prev == U'-' && c != U'-';
}

RunFont fontOf(const InlineStyle& style, const HtmlLayoutStyle& layout) {
    return RunFont{layout.baseFontSize * style.fontScale, style.bold, style.italic};
}

// Lays out one block and is made anew for each, since line_, lastFont_ and firstLine_ carry state
// from line to line. It keeps references to its arguments, so they must outlive it.
class BlockBreaker {
  public:
    BlockBreaker(const HtmlBlock& block, std::size_t index, const TextMeasure& measure,
                 const HtmlLayoutStyle& style, float left, float avail, HtmlLayout& out)
        : block_(block),
          index_(index),
          measure_(measure),
          style_(style),
          left_(left),
          avail_(avail),
          out_(out) {}

    float run(float y) {
        y_ = y;
        const std::vector<Piece> pieces = split();
        for (const Piece& piece : pieces) place(piece);
        // A block gets at least one line, even with no runs or only spaces. A trailing newline
        // adds none: after "a\n" line_ is empty and this block's line is already the last in out_.
        if (!line_.empty() || out_.lines.empty() || out_.lines.back().block != index_) {
            finishLine();
        }
        return y_;
    }

  private:
    // prev is carried across run borders, so a style change inside a word opens a new piece but no
    // break chance. "ab cd" becomes "ab", " " and "cd", with breakBefore set only on "cd".
    // Preformatted text gets no chances, and its spaces count as ordinary text, so they are never
    // dropped.
    std::vector<Piece> split() const {
        std::vector<Piece> pieces;
        const bool pre = block_.kind == BlockKind::Preformatted;
        char32_t prev = 0;
        for (std::size_t r = 0; r < block_.runs.size(); ++r) {
            const std::string& text = block_.runs[r].text;
            std::size_t at = 0;
            bool runStart = true;
            while (at < text.size()) {
                const CodePoint cp = decodeUtf8(text, at);
                const std::string_view bytes(text.data() + at, cp.length);
                at += cp.length;
                const char32_t c = cp.value;
                if (c == U'\n') {
                    pieces.push_back({r, {}, 0, false, false, true});
                    prev = 0;
                    runStart = true;
                    continue;
                }
                const bool space = c == U' ' && !pre;
                const bool chance = !pre && canBreakBetween(prev, c);
                const bool extend = !pieces.empty() && !runStart && !chance &&
                                    !pieces.back().hardBreak && pieces.back().space == space;
                if (extend) {
                    pieces.back().text += bytes;
                } else {
                    pieces.push_back({r, std::string(bytes), 0, chance, space, false});
                }
                runStart = false;
                prev = c;
            }
        }
        for (Piece& piece : pieces) {
            if (!piece.hardBreak) {
                piece.width =
                    measure_.advance(piece.text, fontOf(block_.runs[piece.run].style, style_));
            }
        }
        return pieces;
    }

    float lineWidth() const {
        float width = 0;
        for (const Piece& p : line_) width += p.width;
        return width;
    }

    // Ends lines until the piece fits, then adds it. With 10 px characters and 50 px of room, take
    // "ab cd" followed directly by a bold "ef": the line is full and "ef" has no break before it,
    // so the line ends after "ab", "cd" is carried over and "ef" joins it at 40 px.
    void place(const Piece& piece) {
        if (piece.hardBreak) {
            lastFont_ = fontOf(block_.runs[piece.run].style, style_);
            finishLine();
            return;
        }
        if (piece.space) {
            if (!line_.empty()) line_.push_back(piece);
            return;
        }
        // Loops because the carried-over pieces may still be too wide together with this one. Each
        // wrap leaves at least one piece behind, so the loop ends.
        while (!line_.empty() && lineWidth() + piece.width > avail_) {
            if (piece.breakBefore) {
                finishLine();
                break;
            }
            if (!wrapAtLastChance()) {
                finishLine();  // no allowed break on this line: break anyway, before the piece
                break;
            }
        }
        if (line_.empty() && piece.width > avail_) {
            placeSplit(piece);
            return;
        }
        line_.push_back(piece);
    }

    // Ends the line at its last break chance and carries the rest over; false if none.
    bool wrapAtLastChance() {
        // Stops short of index 0: breaking before the first piece would emit an empty line and
        // carry everything over again.
        for (std::size_t k = line_.size(); k-- > 1;) {
            if (!line_[k].breakBefore) continue;
            std::vector<Piece> rest(line_.begin() + static_cast<std::ptrdiff_t>(k), line_.end());
            line_.resize(k);
            finishLine();
            for (Piece& p : rest) {
                if (line_.empty() && p.space) continue;
                line_.push_back(std::move(p));
            }
            return true;
        }
        return false;
    }

    // A word wider than the whole line is broken between characters.
    void placeSplit(const Piece& piece) {
        const RunFont font = fontOf(block_.runs[piece.run].style, style_);
        Piece chunk{piece.run, {}, 0, piece.breakBefore, false, false};
        std::size_t at = 0;
        while (at < piece.text.size()) {
            const CodePoint cp = decodeUtf8(piece.text, at);
            const std::string next = chunk.text + piece.text.substr(at, cp.length);
            const float width = measure_.advance(next, font);
            // A chunk takes at least one character, however narrow the line, or the loop would
            // never advance. Twelve characters of 10 px in 50 px give two lines of 5, and the last
            // 2 stay in line_ for the text that follows.
            if (width > avail_ && !chunk.text.empty()) {
                line_.push_back(chunk);
                finishLine();
                chunk = Piece{piece.run, {}, 0, false, false, false};
                continue;
            }
            chunk.text = next;
            chunk.width = width;
            at += cp.length;
        }
        if (!chunk.text.empty()) line_.push_back(chunk);
    }

    void finishLine() {
        while (!line_.empty() && line_.back().space) line_.pop_back();
        LineBox box;
        box.x = left_;
        box.y = y_;
        box.block = index_;
        box.kind = block_.kind;
        float maxLine = 0;
        float maxAscent = 0;
        for (const Piece& p : line_) {
            const InlineStyle& runStyle = block_.runs[p.run].style;
            const RunFont font = fontOf(runStyle, style_);
            maxLine = std::max(maxLine, measure_.lineHeight(font));
            maxAscent = std::max(maxAscent, measure_.ascent(font));
            if (!box.fragments.empty() && !box.fragments.back().isMarker &&
                box.fragments.back().style == runStyle) {
                box.fragments.back().text += p.text;
                box.fragments.back().width += p.width;
            } else {
                box.fragments.push_back({p.text, box.width, p.width, font, runStyle, false});
            }
            box.width += p.width;
        }
        // An empty line still needs a height. It uses the font of the run with the latest hard
        // break, else that of the first run, or the base size if there are no runs.
        if (line_.empty()) {
            const RunFont font = block_.runs.empty()
                                     ? RunFont{style_.baseFontSize}
                                     : lastFont_.value_or(fontOf(block_.runs[0].style, style_));
            maxLine = measure_.lineHeight(font);
            maxAscent = measure_.ascent(font);
        }
        // The extra height is split evenly above and below the text: a line height of 20 at
        // spacing 1.35 gives a 27 px box, and an ascent of 15 puts the baseline at 3.5 + 15 =
        // 18.5.
        box.height = maxLine * style_.lineSpacing;
        box.baseline = (box.height - maxLine) / 2 + maxAscent;
        // Clamped so that a single character wider than the column does not pull the box to the
        // left.
        const float slack = std::max(0.0f, avail_ - box.width);
        if (block_.align == TextAlign::Center) box.x += slack / 2;
        if (block_.align == TextAlign::Right) box.x += slack;
        if (firstLine_ && !block_.marker.empty() && !block_.runs.empty()) addMarker(box);
        firstLine_ = false;
        y_ += box.height;
        // Needs the aligned box.x and must come before the box is moved into out_. A wrapped link
        // gets an area on each line it touches.
        for (const LineFragment& f : box.fragments) {
            if (!f.style.link.empty() && !f.isMarker) {
                out_.links.push_back({box.x + f.x, box.y, f.width, box.height, f.style.link});
            }
        }
        out_.lines.push_back(std::move(box));
        line_.clear();
    }

    // x is relative to the box, so subtracting box.x keeps the marker beside the column's left
    // edge even when the text is centred. For a left-aligned item and an 8 px marker it is -8 - 6
    // = -14. The marker is left out of box.width, so it does not affect alignment.
    void addMarker(LineBox& box) const {
        InlineStyle markerStyle = block_.runs[0].style;
        markerStyle.link.clear();
        markerStyle.underline = false;
        const RunFont font = fontOf(markerStyle, style_);
        const float width = measure_.advance(block_.marker, font);
        box.fragments.insert(box.fragments.begin(),
                             LineFragment{block_.marker, left_ - box.x - width - kMarkerGap, width,
                                          font, markerStyle, true});
    }

    const HtmlBlock& block_;
    std::size_t index_;
    const TextMeasure& measure_;
    const HtmlLayoutStyle& style_;
    float left_;
    float avail_;
    HtmlLayout& out_;
    std::vector<Piece> line_;
    std::optional<RunFont> lastFont_;
    float y_ = 0;
    bool firstLine_ = true;
};

// The gap depends on both neighbours. At a spacing of 10, a level 2 heading gets 18, a level 4
// heading 14, a list item after another 4 and a paragraph under a heading 6.
float marginBefore(const HtmlBlock& block, const HtmlBlock* previous, const HtmlLayoutStyle& s) {
    if (!previous) return 0;
    switch (block.kind) {
        case BlockKind::Heading:
            return s.paragraphSpacing * (block.headingLevel <= 2 ? 1.8f : 1.4f);
        case BlockKind::ListItem:
            return previous->kind == BlockKind::ListItem ? s.paragraphSpacing * 0.4f
                                                         : s.paragraphSpacing;
        default:
            return previous->kind == BlockKind::Heading ? s.paragraphSpacing * 0.6f
                                                        : s.paragraphSpacing;
    }
}

}  // namespace

// The right and bottom edges are exclusive, so a point on the border of two touching areas hits
// only one. The result points into links and is valid only while that vector is unchanged.
const LinkArea* HtmlLayout::linkAt(float x, float y) const {
    for (const LinkArea& link : links) {
        if (x >= link.x && x < link.x + link.width && y >= link.y && y < link.y + link.height) {
            return &link;
        }
    }
    return nullptr;
}

HtmlLayout layoutHtml(const HtmlDocument& doc, float width, const TextMeasure& measure,
                      const HtmlLayoutStyle& style) {
    HtmlLayout out;
    out.width = width;
    float y = style.pagePadding;
    const HtmlBlock* previous = nullptr;
    for (std::size_t i = 0; i < doc.blocks.size(); ++i) {
        const HtmlBlock& block = doc.blocks[i];
        y += marginBefore(block, previous, style);
        // Recorded for rules too, so the indices match doc.blocks and the values in doc.anchors.
        out.blockTops.push_back(y);
        // At width 200 with the default style, six list levels ask for 16 + 156 = 172, but left is
        // held at 200 - 16 - 24 = 160, which leaves exactly 24 px for text.
        const float indent = static_cast<float>(block.listDepth) * style.listIndent +
                             static_cast<float>(block.quoteDepth) * style.quoteIndent;
        // However deep the nesting, keep a readable column rather than a zero-width one.
        const float left =
            std::min(style.pagePadding + indent,
                     std::max(style.pagePadding, width - style.pagePadding - kMinTextWidth));
        const float avail = std::max(kMinTextWidth, width - left - style.pagePadding);
        if (block.kind == BlockKind::Rule) {
            LineBox rule;
            rule.x = left;
            rule.y = y;
            rule.width = avail;
            rule.height = style.ruleThickness;
            rule.block = i;
            rule.kind = BlockKind::Rule;
            out.lines.push_back(rule);
            y += style.ruleThickness;
        } else {
            y = BlockBreaker(block, i, measure, style, left, avail, out).run(y);
        }
        previous = &block;
    }
    out.height = y + style.pagePadding;
    return out;
}

}  // namespace platform
