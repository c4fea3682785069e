/*
 * Paints full-canvas backdrops, picked by the asset's first style, and a page of introduction
 * text. drawBackground stacks gradients, grain, glows, hills and frames in painter's order, so
 * each later call lies over the earlier ones. drawIntroText first splits the text into typed
 * blocks, then lays them out on throwaway canvases at smaller and smaller body sizes, and finally
 * draws once on the real canvas. Positions come from the canvas width and height, so the same
 * recipe serves sets of different pixel sizes.
 */
#include "tools/assetgen/Draw.h"

#include <cmath>
#include <string>
#include <string_view>
#include <vector>

namespace assetgen {

namespace {

// Layers of soft ink-wash hills across the width, lightest first.
void inkHills(cairo_t* cr, double w, double baseY, double height, unsigned seed, Rgb tone,
              int layers) {
    // One generator runs through all the layers, two draws per layer, so an extra draw would shift
    // the phases of the layers that follow.
    Rng rng(seed);
    for (int layer = 0; layer < layers; ++layer) {
        // Each layer sits 22% of the height lower than the one before and is painted over it. With
        // baseY 100 and height 50 the layers start at 100, 111, 122 and so on.
        const double y0 = baseY + layer * height * 0.22;
        const double phase = rng.range(0, 6.3), phase2 = rng.range(0, 6.3);
        cairo_move_to(cr, 0, y0 + height);
        // Running past w makes the last sample land on or beyond the right edge. For w = 100 the
        // samples end at 104; stopping at w would end the ridge at 96 and slant it from there.
        for (double x = 0; x <= w + 8; x += 8) {
            // The weights add up to 0.75 at most, so after the 0.45 factor below a ridge stays
            // within about 0.34 of the height around y0.
            const double v = std::sin(phase + x / w * 5.1) * 0.5 +
                             std::sin(phase2 + x / w * 13.7) * 0.2 +
                             std::sin(x / w * 31.0 + layer) * 0.05;
            cairo_line_to(cr, x, y0 - v * height * 0.45);
        }
        // The shape closes far below the gradient's end; cairo extends a gradient's last stop, so
        // that lower part keeps the faint 0.02 tint.
        cairo_line_to(cr, w, y0 + height * 3);
        cairo_line_to(cr, 0, y0 + height * 3);
        cairo_close_path(cr);
        cairo_pattern_t* p = cairo_pattern_create_linear(0, y0 - height * 0.5, 0, y0 + height);
        // Nearer layers are denser: 0.16, 0.28, 0.40 and 0.52 for four layers.
        const double a = 0.16 + 0.12 * layer;
        cairo_pattern_add_color_stop_rgba(p, 0, tone.r, tone.g, tone.b, a);
        cairo_pattern_add_color_stop_rgba(p, 1, tone.r, tone.g, tone.b, 0.02);
        cairo_set_source(cr, p);
        cairo_fill(cr);
        // The context holds its own reference to the pattern, so this only gives back the one from
        // its creation.
        cairo_pattern_destroy(p);
    }
}

// The alpha falls to 0 at radius r and stays 0 beyond it, so painting the whole surface changes
// only the disc.
void radialGlow(cairo_t* cr, double cx, double cy, double r, Rgb c, double alpha) {
    cairo_pattern_t* p = cairo_pattern_create_radial(cx, cy, 0, cx, cy, r);
    cairo_pattern_add_color_stop_rgba(p, 0, c.r, c.g, c.b, alpha);
    cairo_pattern_add_color_stop_rgba(p, 1, c.r, c.g, c.b, 0);
    cairo_set_source(cr, p);
    cairo_paint(cr);
    cairo_pattern_destroy(p);
}

// A thin double frame with little corner knots, as on a carved panel.
void carvedFrame(cairo_t* cr, double w, double h, double inset, Rgb c, double alpha) {
    // Line widths, gaps and knots are all counted in 1/360 of the width. At w = 720 the two lines
    // are 4.4 and 1.8 pixels wide and 10 pixels apart.
    const double u = w / 360;
    for (int i = 0; i < 2; ++i) {
        const double d = inset + i * 5 * u;
        cairo_rectangle(cr, d, d, w - 2 * d, h - 2 * d);
        setColor(cr, c, alpha);
        cairo_set_line_width(cr, i == 0 ? 2.2 * u : 0.9 * u);
        cairo_stroke(cr);
    }
    // The knots are squares of 12 units centred on the corners of the outer rectangle.
    for (const double x : {inset, w - inset}) {
        for (const double y : {inset, h - inset}) {
            cairo_rectangle(cr, x - 6 * u, y - 6 * u, 12 * u, 12 * u);
            setColor(cr, c, alpha);
            cairo_fill(cr);
        }
    }
}

// Ten rows and nine columns, 8 by 9 pitches in size, go into one path with one stroke, so the
// translucent lines don't darken where they cross.
void faintGrid(cairo_t* cr, double x, double y, double pitch, double alpha) {
    for (int r = 0; r < 10; ++r) {
        cairo_move_to(cr, x, y + r * pitch);
        cairo_line_to(cr, x + 8 * pitch, y + r * pitch);
    }
    for (int c = 0; c < 9; ++c) {
        cairo_move_to(cr, x + c * pitch, y);
        cairo_line_to(cr, x + c * pitch, y + 9 * pitch);
    }
    setColor(cr, palette::ink, alpha);
    cairo_set_line_width(cr, pitch * 0.03);
    cairo_stroke(cr);
}

}  // namespace

void drawBackground(Canvas& canvas, const Asset& asset) {
    cairo_t* cr = canvas.cr();
    const double w = canvas.width(), h = canvas.height();
    const std::string kind = asset.styleAt(0);
    if (kind == "login") {
        verticalGradient(cr, 0, 0, w, h, hex(0xF4E9D2), hex(0xC9D9C6));
        radialGlow(cr, w * 0.72, h * 0.2, w * 0.5, hex(0xFFF6E0), 0.8);
        circle(cr, w * 0.74, h * 0.18, w * 0.07);  // a pale sun
        setColor(cr, hex(0xD9573F), 0.55);
        cairo_fill(cr);
        inkHills(cr, w, h * 0.42, h * 0.16, 3, hex(0x2F4A3C), 4);
        // Eight pitches of 0.09w span 0.72w, which leaves the same 0.14w margin on both sides.
        faintGrid(cr, w * 0.14, h * 0.62, w * 0.09, 0.08);
        verticalGradient(cr, 0, h * 0.8, w, h * 0.2, hex(0xE8E0CC), hex(0xD8CCB0), 0.7);
    } else if (kind == "menu" || kind == "game") {
        woodGrain(cr, 0, 0, w, h, kind == "menu" ? hex(0x7A4B26) : hex(0x6B4122), hex(0x2A160A), 5,
                  1.4);
        radialGlow(cr, w / 2, h * 0.45, h * 0.6, hex(0xF1C98A), 0.35);
        if (kind == "menu") {
            inkHills(cr, w, h * 0.8, h * 0.1, 9, palette::night, 2);
            carvedFrame(cr, w, h, w * 0.04, palette::gold, 0.55);
        } else {  // a felt mat where the board lies
            roundedRect(cr, w * 0.03, h * 0.2, w * 0.94, h * 0.6, w * 0.03);
            setColor(cr, hex(0x2E4B3B), 0.55);
            cairo_fill(cr);
        }
    } else if (kind == "black") {
        verticalGradient(cr, 0, 0, w, h, hex(0x2B2622), hex(0x15120F));
        woodGrain(cr, 0, 0, w, h, hex(0x221D19), hex(0x000000), 13, 0.0);
        // This second gradient has to come after the grain, since it is what tones the grain down.
        verticalGradient(cr, 0, 0, w, h, hex(0x2B2622), hex(0x15120F), 0.85);
    } else if (kind == "bigdark") {
        verticalGradient(cr, 0, 0, w, h, hex(0x1C1916), hex(0x0E0C0A));
    } else if (kind == "big") {
        verticalGradient(cr, 0, 0, w, h, hex(0x4A2F1A), hex(0x26170C));
        woodGrain(cr, 0, 0, w, h, hex(0x3C2514), hex(0x120904), 21, 0.8);
        verticalGradient(cr, 0, 0, w, h, hex(0x4A2F1A), hex(0x26170C), 0.5);
    } else if (kind == "paper") {
        setColor(cr, palette::paper);
        cairo_paint(cr);
        paperFibres(cr, w, h, 17, 0.08);
        // The band ends in the paper colour itself, so its lower edge meets the fill without a
        // seam.
        verticalGradient(cr, 0, 0, w, h * 0.1, hex(0xD9C7A0), palette::paper, 0.6);
    } else if (kind == "boardarea") {
        verticalGradient(cr, 0, 0, w, h, hex(0x31563F), hex(0x1E3A2A));
        radialGlow(cr, w / 2, h * 0.55, h * 0.6, hex(0x4E7D5E), 0.45);
        carvedFrame(cr, w, h, w * 0.02, palette::gold, 0.25);
    } else {
        // A style that matches no branch above gets a plain night fill.
        setColor(cr, palette::night);
        cairo_paint(cr);
    }
}

namespace {

// The introduction text as it reads: "= " the title, "== " a section heading, any other line
// a paragraph; blank lines and "#" notes are skipped.
struct IntroBlock {
    enum Kind { Title, Heading, Paragraph } kind;
    std::string text;
};

// Every kept line becomes its own block, in source order; neighbouring lines are not joined into
// one paragraph.
std::vector<IntroBlock> introBlocks(std::string_view text) {
    std::vector<IntroBlock> blocks;
    for (std::string line : split(text, '\n')) {
        // With CRLF line ends a blank line arrives as a lone '\r'; removing it here lets the next
        // test see the line as empty.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        // The space is part of the marker: "==Rules" matches neither test and becomes a paragraph.
        // Searching from position 0 checks the start of the line only.
        if (line.rfind("== ", 0) == 0) {
            blocks.push_back({IntroBlock::Heading, line.substr(3)});
        } else if (line.rfind("= ", 0) == 0) {
            blocks.push_back({IntroBlock::Title, line.substr(2)});
        } else {
            blocks.push_back({IntroBlock::Paragraph, line});
        }
    }
    return blocks;
}

// Lays the blocks out from the top with body text of `bodyPt` points; returns the height used.
double layIntro(cairo_t* cr, const std::vector<IntroBlock>& blocks, double w, double u,
                double bodyPt) {
    const double margin = 22 * u, width = w - 2 * margin;
    double y = 16 * u;
    TextStyle title{kSansFont, 24 * u, palette::lacquer};
    title.bold = true;
    TextStyle heading{kSansFont, bodyPt * 1.3 * u, palette::jadeDark};
    heading.bold = true;
    TextStyle body{kSansFont, bodyPt * u, palette::ink};
    for (const IntroBlock& b : blocks) {
        switch (b.kind) {
            case IntroBlock::Title:
                drawText(cr, b.text, w / 2, y + 16 * u, fitText(cr, b.text, title, width, 32 * u));
                y += 42 * u;
                break;
            case IntroBlock::Heading:
                // A heading takes 3.4 body sizes in all (0.9 + 1.9 + 0.6), with its rule drawn
                // after the first 2.8. At 11.5 points that is 39.1 units, and it shrinks with the
                // body, while the title's 42 units stay fixed.
                y += bodyPt * 0.9 * u;
                drawText(cr, b.text, margin, y + bodyPt * 0.8 * u, heading, true);
                y += bodyPt * 1.9 * u;
                cairo_move_to(cr, margin, y);
                cairo_line_to(cr, margin + width, y);
                setColor(cr, palette::goldDark, 0.6);
                cairo_set_line_width(cr, 1.2 * u);
                cairo_stroke(cr);
                y += bodyPt * 0.6 * u;
                break;
            case IntroBlock::Paragraph:
                y += drawParagraph(cr, b.text, margin, y, width, body, 1.5) + bodyPt * 0.7 * u;
                break;
        }
    }
    // The height counts the 16-unit top margin and the gap after the last block, but no bottom
    // margin.
    return y;
}

}  // namespace

// The text comes from a file in the tree (the table names it); the body is set as large as
// lets the whole of it fit the picture, so an added paragraph never runs off the bottom.
void drawIntroText(Canvas& canvas, const Asset& asset) {
    const double w = canvas.width(), h = canvas.height();
    const double u = w / 320;  // px per point at this size
    const std::vector<IntroBlock> blocks = introBlocks(asset.text);
    double bodyPt = 11.5;
    // Sizes from 11.5 down to 7.25 are tried; 7 is the floor, used when none of them fits.
    for (; bodyPt > 7; bodyPt -= 0.25) {
        // layIntro draws while it measures, so each trial needs a fresh canvas to keep the real
        // one unmarked.
        Canvas scratch(canvas.width(), canvas.height());
        if (layIntro(scratch.cr(), blocks, w, u, bodyPt) <= h - 10 * u) break;
    }
    layIntro(canvas.cr(), blocks, w, u, bodyPt);
}

}  // namespace assetgen
