/*
 * Draws the interface pictures, such as buttons, labels, panels, bars and marks, with cairo.
 * findRecipe turns a recipe name into a draw function, which takes a Canvas to paint on and an
 * Asset whose text and style words choose the variant. Measures are largely fractions of the
 * canvas size, so a recipe keeps its proportions at other resolutions. Layers go down from back to
 * front: shadow, face, rim, then icon and text. plate, framedPanel, navPlate and labelStyle hold
 * the looks that several recipes share.
 */
#include "tools/assetgen/Draw.h"
#include "tools/assetgen/Icons.h"

#include <cmath>
#include <map>

namespace assetgen {

namespace {

// The two ends of the face gradient and the colour of the stroked edge.
struct PlateLook {
    Rgb top, bottom, rim;
};

// An unknown name gets the wood look. That entry has to stay in the table, because at() throws
// when it is missing.
PlateLook plateLook(const std::string& name) {
    static const std::map<std::string, PlateLook> kLooks = {
        {"green", {hex(0x5E9C55), hex(0x2F5F2D), palette::gold}},
        {"wechat", {hex(0x49B85A), hex(0x23873A), hex(0xDFF5D8)}},
        {"brown", {hex(0xA26B3D), hex(0x5E3717), palette::gold}},
        {"yellow", {hex(0xE7BC4E), hex(0xB07F1F), hex(0xFFF0C0)}},
        {"lacquer", {hex(0xA8342A), hex(0x5E1510), palette::gold}},
        {"grey", {hex(0x8F8A84), hex(0x5D5954), hex(0xD8D2C8)}},
        {"back", {hex(0x3B2A1E), hex(0x1F150E), palette::gold}},
        {"wood", {hex(0xC8925A), hex(0x7E4F26), hex(0xF1D49A)}},
    };
    const auto it = kLooks.find(name);
    return it != kLooks.end() ? it->second : kLooks.at("wood");
}

// A rounded, bevelled button plate filling the canvas less a margin for its shadow.
void plate(cairo_t* cr, double w, double h, const PlateLook& look, double radiusFactor = 0.28) {
    // For h = 100 the margin m is 6. The shadow runs from y = 9.6 to 96.4 and the face from 3.6 to
    // 90.4: the same shape moved up by m, so a strip of shadow shows below it and both stay on the
    // canvas.
    const double m = std::max(2.0, h * 0.06), r = h * radiusFactor;
    roundedRect(cr, m, m * 1.6, w - 2 * m, h - 2.2 * m, r);
    setColor(cr, palette::night, 0.35);
    cairo_fill(cr);
    cairo_save(cr);
    roundedRect(cr, m, m * 0.6, w - 2 * m, h - 2.2 * m, r);
    // The clip holds the gradient, the rim and the gloss inside the face. A stroke is centred on
    // its path, so only the inner half of the rim shows, 2.5 px of 5 at h = 100. Without the
    // restore below, the label drawn later would be clipped too.
    cairo_clip_preserve(cr);
    verticalGradient(cr, 0, m * 0.6, w, h - 2.2 * m, look.top, look.bottom);
    roundedRect(cr, m, m * 0.6, w - 2 * m, h - 2.2 * m, r);
    setColor(cr, look.rim, 0.95);
    cairo_set_line_width(cr, std::max(2.0, h * 0.05));
    cairo_stroke(cr);
    // upper gloss
    roundedRect(cr, m * 2.2, m * 1.6, w - 4.4 * m, (h - 2.2 * m) * 0.42, r * 0.8);
    setColor(cr, hex(0xFFFFFF), 0.12);
    cairo_fill(cr);
    cairo_restore(cr);
}

// Text, outline and height stay in proportion: h = 100 gives 42 px letters with an outline of 5.
// Callers treat this as the starting size and pass it through fitText.
TextStyle labelStyle(double h, Rgb color = palette::cream) {
    TextStyle t{kSansFont, h * 0.42, color};
    t.bold = true;
    t.outline = h * 0.05;
    t.outlineColor = palette::night;
    return t;
}

// A negative cy stands for the middle of the canvas. The style is a copy, so fitting it leaves the
// caller's own untouched.
void centredLabel(cairo_t* cr, const std::string& text, double w, double h, TextStyle style,
                  double widthShare = 0.84, double cy = -1) {
    if (text.empty()) {
        return;
    }
    style = fitText(cr, text, style, w * widthShare, h * 0.8);
    drawText(cr, text, w / 2, cy < 0 ? h / 2 : cy, style);
}

// A paper panel in a wooden frame, the look of every dialog.
void framedPanel(cairo_t* cr, double w, double h, Rgb face, Rgb frame, double alpha = 1.0) {
    // One unit is a hundredth of the shorter side, which keeps the frame equally thick all round.
    // On a 400 x 600 panel u is 4: the frame spans x = 4 to 392 and the face 12.8 to 383.2, so 8.8
    // px of frame show on either side, and the same above and below. The space left at the right
    // and bottom edges is for the shadow.
    const double u = std::min(w, h) / 100;
    roundedRect(cr, u * 1.5, u * 2.5, w - 3 * u, h - 4 * u, u * 5);
    setColor(cr, palette::night, 0.4 * alpha);
    cairo_fill(cr);
    roundedRect(cr, u, u, w - 3 * u, h - 4 * u, u * 5);
    setColor(cr, frame, alpha);
    cairo_fill(cr);
    roundedRect(cr, u * 3.2, u * 3.2, w - 7.4 * u, h - 8.4 * u, u * 3.5);
    setColor(cr, face, alpha);
    // The path is kept because the same outline becomes the clip for the fibres, which must not
    // run over the wooden frame.
    cairo_fill_preserve(cr);
    cairo_save(cr);
    cairo_clip(cr);
    paperFibres(cr, w, h, unsigned(w + h), 0.07 * alpha);
    cairo_restore(cr);
    roundedRect(cr, u * 4.6, u * 4.6, w - 10.2 * u, h - 11.2 * u, u * 2.5);
    setColor(cr, palette::goldDark, 0.7 * alpha);
    cairo_set_line_width(cr, std::max(1.5, u * 0.5));
    cairo_stroke(cr);
}

// Sizes here are fixed pixels, unlike in the other recipes that scale, because the caps are fixed
// as well. The curve ends 2 + 30 = 32 px from the edge, within the 42, so stretching the middle
// leaves the corners round.
void drawNine(Canvas& c, const Asset&) {
    cairo_t* cr = c.cr();
    const double w = c.width(), h = c.height();
    // corners stay inside the 10-point caps (about 42 px here)
    roundedRect(cr, 2, 2, w - 4, h - 4, 30);
    setColor(cr, hex(0x2F6B3A), 0.92);
    cairo_fill_preserve(cr);
    setColor(cr, hex(0xBFE3B5), 0.9);
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
}

// The text is "first|second", and the second line is optional. Only the first is fitted to the
// canvas; the second is drawn at its full 0.3 h, so its words have to be short enough.
void drawWordmark(Canvas& c, const Asset& a) {
    cairo_t* cr = c.cr();
    const double w = c.width(), h = c.height();
    const std::vector<std::string> lines = split(a.text, '|');
    TextStyle latin{"DejaVu Serif", h * 0.5, palette::gold};
    latin.bold = true;
    latin.outline = h * 0.03;
    latin.outlineColor = palette::lacquerDark;
    latin.shadow = h * 0.025;
    latin.letterSpacing = h * 0.04;
    drawText(cr, lines.at(0), w / 2, h * 0.33, fitText(cr, lines[0], latin, w * 0.9, h * 0.6));
    if (lines.size() > 1) {
        TextStyle sub{kBrushFont, h * 0.3, palette::lacquerDark};
        sub.letterSpacing = h * 0.12;
        drawText(cr, lines[1], w / 2, h * 0.8, sub);
    }
}

void drawTitle(Canvas& c, const Asset& a) {
    cairo_t* cr = c.cr();
    const double w = c.width(), h = c.height();
    // "Latin|Chinese": the name in a serif, the Chinese words in the brush face
    const std::vector<std::string> parts = split(a.text, '|');
    TextStyle latin{"DejaVu Serif", h * 0.5, palette::gold};
    latin.bold = true;
    latin.outline = h * 0.04;
    latin.outlineColor = palette::lacquerDark;
    latin.shadow = h * 0.03;
    TextStyle brush{kBrushFont, h * 0.62, palette::gold};
    brush.outline = h * 0.05;
    brush.outlineColor = palette::lacquerDark;
    brush.shadow = h * 0.03;
    // Without a bar the second half is an empty string, and the code below measures and draws it
    // like the other.
    const std::string first = parts.at(0), second = parts.size() > 1 ? parts[1] : "";
    const double gap = h * 0.25;
    TextBox a1 = measureText(cr, first, latin), a2 = measureText(cr, second, brush);
    const double room = w * 0.74;
    if (a1.width + gap + a2.width > room) {  // shrink both alike to fit
        const double k = room / (a1.width + gap + a2.width);
        latin.px *= k;
        brush.px *= k;
        // The boxes are measured again because the positions below are computed from the widths at
        // the new size.
        a1 = measureText(cr, first, latin);
        a2 = measureText(cr, second, brush);
    }
    // The pair is centred on 0.42 w and not on the middle. A pair that fills the room of 0.74 w
    // reaches from 0.05 w to 0.79 w, which leaves the right end to the seal at 0.88 w.
    const double left = w * 0.42 - (a1.width + gap + a2.width) / 2;
    // With the last argument true, x is the left edge of the text; otherwise it is the centre.
    drawText(cr, first, left, h / 2, latin, true);
    drawText(cr, second, left + a1.width + gap, h / 2, brush, true);
    // a red seal to the right
    const double s = h * 0.42;
    roundedRect(cr, w * 0.88 - s / 2, h * 0.5 - s / 2, s, s, s * 0.12);
    setColor(cr, palette::lacquer, 0.95);
    cairo_fill(cr);
    TextStyle seal{kBrushFont, s * 0.7, palette::cream};
    drawText(cr, "弈", w * 0.88, h * 0.5, seal);
}

void drawPlate(Canvas& c, const Asset& a) {
    cairo_t* cr = c.cr();
    const double w = c.width(), h = c.height();
    const std::string look = a.styleAt(0, "wood");
    plate(cr, w, h, plateLook(look));
    if (look == "back") {  // back-style plates carry an arrow before the label
        setColor(cr, palette::gold);
        // The one label that opens downwards is recognised by its text, so changing that wording
        // also changes the arrow.
        icon(cr, a.text == "更多" ? "down" : "back", h * 0.45, h * 0.5, h * 0.36);
        TextStyle t = labelStyle(h, palette::gold);
        // The label is centred in the space between 0.7 h and the right edge. On a 300 x 100 plate
        // that centre is 185 and the text may be 190 wide, from 90 to 280, which keeps it clear of
        // the arrow centred at 45.
        t = fitText(cr, a.text, t, w - h * 1.1, h * 0.6);
        drawText(cr, a.text, (w + h * 0.7) / 2, h / 2, t);
        return;
    }
    // The yellow plate is light, so its label is dark; the others take cream.
    centredLabel(cr, a.text, w, h,
                 labelStyle(h, look == "yellow" ? palette::brownDark : palette::cream));
}

// The first style word picks the colours and starting size, the second may ask for left alignment.
// Some looks adjust the plain style and others replace it whole, so a setting made before the
// branches does not reach all of them. An unknown look ends in the last branch, like "ink".
void drawLabelAsset(Canvas& c, const Asset& a) {
    cairo_t* cr = c.cr();
    const double w = c.width(), h = c.height();
    const std::string look = a.styleAt(0, "ink");
    const bool left = a.styleAt(1) == "left";
    TextStyle t{kSansFont, h * 0.5, palette::ink};
    if (look == "grey") {
        t.color = palette::grey;
        t.px = h * 0.62;
    } else if (look == "link") {
        t.color = hex(0x1F6A8A);
        t.px = h * 0.62;
    } else if (look == "cream") {
        t = labelStyle(h);
    } else if (look == "gold") {
        t = TextStyle{kSansFont, h * 0.56, palette::gold};
        t.bold = true;
        t.outline = h * 0.05;
        t.outlineColor = palette::night;
    } else if (look == "dark") {
        t.color = palette::ink;
        t.px = h * 0.5;
        t.bold = true;
    } else {  // ink titles on the dialog paper
        t = TextStyle{kSansFont, h * 0.5, palette::lacquerDark};
        t.bold = true;
    }
    // The sizes set above are upper limits, since long text is shrunk here. Left text starts at
    // 0.02 w and may take 0.96 w, which leaves the same 0.02 w free at the right.
    t = fitText(cr, a.text, t, w * (left ? 0.96 : 0.9), h * 0.86);
    if (left) {
        drawText(cr, a.text, w * 0.02, h / 2, t, true);
    } else {
        drawText(cr, a.text, w / 2, h / 2, t);
    }
    if (look == "link") {
        // Measured with the fitted style, so the underline is as long as the words really drawn.
        // It lies 0.62 of the text height below the middle: with h = 100 and a box 40 high, at y =
        // 74.8.
        const TextBox box = measureText(cr, a.text, t);
        cairo_move_to(cr, (w - box.width) / 2, h / 2 + box.height * 0.62);
        cairo_line_to(cr, (w + box.width) / 2, h / 2 + box.height * 0.62);
        setColor(cr, t.color, 0.8);
        cairo_set_line_width(cr, std::max(1.5, h * 0.04));
        cairo_stroke(cr);
    }
}

void drawLink(Canvas& c, const Asset& a) {
    cairo_t* cr = c.cr();
    const double w = c.width(), h = c.height();
    TextStyle t{kSansFont, h * 0.42, palette::gold};
    t.bold = true;
    t.outline = h * 0.04;
    t.outlineColor = palette::night;
    t = fitText(cr, a.text, t, w * 0.96, h * 0.8);
    drawText(cr, a.text, w / 2, h / 2, t);
}

// The text is "lead|joining word", and its placing depends on links that the scene lays over this
// bar. Moving those links means changing the fractions here as well.
void drawAgreeBar(Canvas& c, const Asset& a) {
    cairo_t* cr = c.cr();
    const double w = c.width(), h = c.height();
    roundedRect(cr, 0, h * 0.08, w, h * 0.84, h * 0.42);
    setColor(cr, palette::night, 0.45);
    cairo_fill(cr);
    const std::vector<std::string> parts = split(a.text, '|');
    TextStyle t{kSansFont, h * 0.42, palette::cream};
    // the lead text ends just before the first link (centred at +0.09 of the width, 0.23 wide)
    // and the joining word sits in the gap before the second link (centred at +0.38)
    const TextBox lead = measureText(cr, parts.at(0), t);
    // The first link starts at 0.5 + 0.09 - 0.23 / 2 = 0.475 of the width, so a lead ending at
    // 0.465 leaves a gap of one hundredth. That link ends at 0.705, and the joining word is
    // centred a little beyond, at 0.737.
    drawText(cr, parts[0], w * 0.465 - lead.width, h / 2, t, true);
    if (parts.size() > 1) {
        drawText(cr, parts[1], w * 0.737, h / 2, t);
    }
}

// Takes its size from the width alone, so the canvas should be square. Box and edge are the same
// in both states; "on" changes the fill and adds the check, so swapping the pictures does not
// shift the box.
void drawTick(Canvas& c, const Asset& a) {
    cairo_t* cr = c.cr();
    const double s = c.width();
    roundedRect(cr, s * 0.1, s * 0.1, s * 0.8, s * 0.8, s * 0.16);
    const bool on = a.styleAt(0) == "on";
    setColor(cr, on ? palette::green : palette::cream, on ? 1 : 0.9);
    cairo_fill_preserve(cr);
    setColor(cr, palette::gold);
    cairo_set_line_width(cr, s * 0.07);
    cairo_stroke(cr);
    if (on) {
        setColor(cr, hex(0xFFFFFF));
        icon(cr, "check", s / 2, s / 2, s * 0.62);
    }
}

// "dark" and "list" are finished in their own branches. Whatever else comes gets the paper panel:
// "parchment" changes the frame colour, and only "dialog" has the knots.
void drawPanel(Canvas& c, const Asset& a) {
    cairo_t* cr = c.cr();
    const double w = c.width(), h = c.height();
    const std::string look = a.styleAt(0, "dialog");
    if (look == "dark") {
        roundedRect(cr, 4, 4, w - 8, h - 8, w * 0.05);
        setColor(cr, hex(0x14110E), 0.82);
        cairo_fill_preserve(cr);
        setColor(cr, palette::gold, 0.7);
        cairo_set_line_width(cr, 4);
        cairo_stroke(cr);
        return;
    }
    if (look == "list") {
        framedPanel(cr, w, h, hex(0xBAD2BA), palette::brown);
        const std::vector<std::string> heads = split(a.text, '|');
        TextStyle t{kSansFont, w * 0.11, palette::cream};
        t.bold = true;
        t.outline = w * 0.012;
        t.outlineColor = palette::night;
        // headings above the two lists the viewer lays over this panel
        const double at[2] = {0.03, 0.675};
        // Draws at most two headings and ends at the first empty one. The band height comes from
        // the width and its position from the height: a 400 x 1000 panel has bands from y = 0 to
        // 60 and from 645 to 705. The two fractions must match where the viewer puts its lists.
        for (std::size_t i = 0; i < heads.size() && i < 2 && !heads[i].empty(); ++i) {
            roundedRect(cr, w * 0.06, h * at[i] - w * 0.075, w * 0.88, w * 0.15, w * 0.04);
            setColor(cr, palette::brown, 0.95);
            cairo_fill(cr);
            drawText(cr, heads[i], w / 2, h * at[i], t);
        }
        return;
    }
    framedPanel(cr, w, h, palette::paper, look == "parchment" ? palette::woodDark : hex(0x6B3A1E));
    if (look == "dialog") {  // two cloud knots on the top rail
        for (const double x : {0.2, 0.8}) {
            circle(cr, w * x, h * 0.028, std::min(w, h) * 0.022);
            setColor(cr, palette::gold);
            cairo_fill(cr);
        }
    }
}

// The first part is the heading. The remaining parts are joined with nothing between them, so
// "T|ab|cd" has the body "abcd" and a bar never appears in the printed text.
void drawNoticeText(Canvas& c, const Asset& a) {
    cairo_t* cr = c.cr();
    const double w = c.width(), h = c.height();
    const std::vector<std::string> parts = split(a.text, '|');
    TextStyle title{kBrushFont, w * 0.09, palette::lacquerDark};
    drawText(cr, parts.at(0), w / 2, h * 0.07, title);
    std::string body;
    for (std::size_t i = 1; i < parts.size(); ++i) {
        body += parts[i];
    }
    TextStyle t{kSansFont, w * 0.05, palette::ink};
    drawParagraph(cr, body, w * 0.06, h * 0.16, w * 0.88, t, 1.45);
    // the lead-in of the links row the scene places at 0.12 of the screen below the centre
    TextStyle lead{kSansFont, w * 0.048, palette::grey};
    drawText(cr, "详见：", w * 0.04, h * 0.885, lead, true);
}

// The name selects the whole picture, not just a glyph. An unknown or empty name gives the plain
// grey ring. The largest disc has radius 0.42 s and half a stroke of 0.025 s outside it, 0.445 s
// in all, so the edge is not cut off.
void drawIconAsset(Canvas& c, const Asset& a) {
    cairo_t* cr = c.cr();
    const double w = c.width(), h = c.height();
    const std::string name = a.styleAt(0);
    const double s = std::min(w, h);
    if (name == "close" || name == "back") {
        circle(cr, w / 2, h / 2, s * 0.42);
        setColor(cr, name == "close" ? palette::lacquer : hex(0x3B2A1E), 0.95);
        cairo_fill_preserve(cr);
        setColor(cr, palette::gold);
        cairo_set_line_width(cr, s * 0.05);
        cairo_stroke(cr);
        setColor(cr, palette::cream);
        icon(cr, name, w / 2, h / 2, s * 0.42);
    } else if (name == "feather") {
        setColor(cr, palette::lacquer);
        icon(cr, "feather", w / 2, h / 2, s * 0.8);
    } else if (name == "solved") {
        circle(cr, w / 2, h / 2, s * 0.42);
        setColor(cr, palette::green);
        cairo_fill(cr);
        setColor(cr, hex(0xFFFFFF));
        icon(cr, "check", w / 2, h / 2, s * 0.55);
    } else {
        circle(cr, w / 2, h / 2, s * 0.36);
        setColor(cr, palette::grey, 0.8);
        cairo_set_line_width(cr, s * 0.07);
        cairo_stroke(cr);
    }
}

void drawBar(Canvas& c, const Asset& a) {
    cairo_t* cr = c.cr();
    const double w = c.width(), h = c.height();
    const std::string look = a.styleAt(0);
    if (look == "top") {
        verticalGradient(cr, 0, 0, w, h, hex(0x8E2A20), hex(0x5A1610));
        // Each line leans right by h, so the first has to start at -h to cover the lower left
        // corner. On a 200 x 40 bar the starts are -40, -20 and so on up to 220. The lines form
        // one path and are stroked together.
        for (double x = -h; x < w + h; x += h * 0.5) {  // a faint lattice
            cairo_move_to(cr, x, 0);
            cairo_line_to(cr, x + h, h);
        }
        setColor(cr, hex(0x000000), 0.08);
        cairo_set_line_width(cr, h * 0.04);
        cairo_stroke(cr);
        cairo_rectangle(cr, 0, h - h * 0.06, w, h * 0.06);
        setColor(cr, palette::gold);
        cairo_fill(cr);
    } else if (look == "tab" || look == "nav") {
        woodGrain(cr, 0, 0, w, h, hex(0x3A2718), hex(0x000000), look == "tab" ? 3u : 4u, 1.0);
        // Goes over the grain but under the gold line, which keeps its full colour.
        verticalGradient(cr, 0, 0, w, h, hex(0x000000), hex(0x000000), 0.25);
        cairo_rectangle(cr, 0, 0, w, h * 0.035);
        setColor(cr, palette::gold);
        cairo_fill(cr);
        // The paper covers x from 0.02 w to 0.82 w and y from 0.06 h to 0.28 h, below the gold
        // line that ends at 0.035 h. The fifth or so at the right stays wood.
        if (look == "nav") {
            // The viewer writes the players in red and black on the top row of this bar and
            // the result in white at its right end: paper under the names, wood under the result.
            roundedRect(cr, w * 0.02, h * 0.06, w * 0.8, h * 0.22, h * 0.06);
            setColor(cr, palette::paper, 0.95);
            cairo_fill(cr);
        }
    } else {  // tip strip
        roundedRect(cr, 2, 2, w - 4, h - 4, h * 0.45);
        setColor(cr, palette::night, 0.6);
        cairo_fill_preserve(cr);
        setColor(cr, palette::gold, 0.6);
        cairo_set_line_width(cr, 2);
        cairo_stroke(cr);
    }
}

// The first style word is "a" for the active state and the second names the icon. Icon and label
// share one ink, so they change colour together; the active tab also gets a tinted plate and bold
// text.
void drawTab(Canvas& c, const Asset& a) {
    cairo_t* cr = c.cr();
    const double w = c.width(), h = c.height();
    const bool active = a.styleAt(0) == "a";
    if (active) {
        roundedRect(cr, w * 0.06, h * 0.06, w * 0.88, h * 0.88, h * 0.18);
        setColor(cr, palette::gold, 0.18);
        cairo_fill(cr);
    }
    const Rgb ink = active ? palette::gold : hex(0xBFB3A0);
    setColor(cr, ink);
    icon(cr, a.styleAt(1), w / 2, h * 0.36, h * 0.36);
    TextStyle t{kSansFont, h * 0.22, ink};
    t.bold = active;
    drawText(cr, a.text, w / 2, h * 0.78, t);
}

void drawDecorate(Canvas& c, const Asset&) {
    cairo_t* cr = c.cr();
    const double w = c.width(), h = c.height();
    verticalGradient(cr, 0, 0, w, h, hex(0x3A2718), hex(0x241810));
    // a row of cloud scrolls
    setColor(cr, palette::gold, 0.55);
    cairo_set_line_width(cr, h * 0.06);
    // Scrolls repeat every 1.6 h: at h = 100 they start at x = 60, 220, 380. Each is a large and a
    // small arc of 306 degrees side by side.
    for (double x = h * 0.6; x < w; x += h * 1.6) {
        cairo_arc(cr, x, h * 0.5, h * 0.26, M_PI * 0.2, M_PI * 1.9);
        // Stroking here also empties the path. Otherwise cairo would join the end of this arc to
        // the start of the next with a straight line.
        cairo_stroke(cr);
        cairo_arc(cr, x + h * 0.45, h * 0.5, h * 0.14, M_PI * 1.1, M_PI * 2.8);
        cairo_stroke(cr);
    }
    // The translucent gold set before the loop is still the current colour.
    cairo_rectangle(cr, 0, h - 3, w, 3);
    cairo_fill(cr);
}

// An "inset" row has a darker face and no arrow, so it does not look as if it could be opened. The
// other kind keeps its right end for the arrow, centred 0.45 h from the edge.
void drawRow(Canvas& c, const Asset& a) {
    cairo_t* cr = c.cr();
    const double w = c.width(), h = c.height();
    const bool inset = a.styleAt(0) == "inset";
    roundedRect(cr, h * 0.05, h * 0.06, w - h * 0.1, h * 0.88, h * 0.14);
    setColor(cr, inset ? hex(0xF4E9D0) : hex(0xFAF6EC));
    cairo_fill_preserve(cr);
    setColor(cr, inset ? palette::goldDark : hex(0xB9A98A), 0.8);
    cairo_set_line_width(cr, std::max(2.0, h * 0.02));
    cairo_stroke(cr);
    if (!inset) {  // a small brown knot at the right, the row's "open" hint
        setColor(cr, palette::woodDark, 0.6);
        icon(cr, "next", w - h * 0.45, h / 2, h * 0.22);
    }
}

// The first line is the large brush text, the second an optional smaller one. Neither is fitted,
// so the wording has to suit the canvas width.
void drawIntroBanner(Canvas& c, const Asset& a) {
    cairo_t* cr = c.cr();
    const double w = c.width(), h = c.height();
    framedPanel(cr, w, h, hex(0xF8EED6), palette::lacquer);
    const std::vector<std::string> lines = split(a.text, '|');
    TextStyle t{kBrushFont, h * 0.24, palette::lacquerDark};
    drawText(cr, lines.at(0), w / 2, h * 0.38, t);
    if (lines.size() > 1) {
        TextStyle sub{kSansFont, h * 0.11, palette::jadeDark};
        drawText(cr, lines[1], w / 2, h * 0.7, sub);
    }
}

void drawUserCard(Canvas& c, const Asset&) {
    cairo_t* cr = c.cr();
    const double w = c.width(), h = c.height();
    framedPanel(cr, w, h, hex(0xFBF4E2), palette::jade);
    // the head picture frame, where the page puts the downloaded picture
    const double cx = w * 0.077, cy = h * 0.35;
    circle(cr, cx, cy, h * 0.2);
    setColor(cr, palette::jade, 0.2);
    cairo_fill_preserve(cr);
    setColor(cr, palette::jade);
    cairo_set_line_width(cr, h * 0.015);
    cairo_stroke(cr);
}

// Sized by the width alone, for a square canvas. The text is not fitted and is 0.52 of the side
// high, so there is room for only a character or two.
void drawBadge(Canvas& c, const Asset& a) {
    cairo_t* cr = c.cr();
    const double s = c.width();
    circle(cr, s / 2, s / 2, s * 0.44);
    setColor(cr, a.styleAt(0) == "red" ? palette::lacquer : palette::green);
    cairo_fill_preserve(cr);
    setColor(cr, palette::gold);
    cairo_set_line_width(cr, s * 0.06);
    cairo_stroke(cr);
    TextStyle t{kSansFont, s * 0.52, palette::cream};
    t.bold = true;
    drawText(cr, a.text, s / 2, s / 2, t);
}

// Unlike in plate, the clip is lifted before the edge is stroked, so the line shows in its full
// width. The clip has used up the path, which is why the outline is built a second time.
void navPlate(cairo_t* cr, double w, double h) {
    cairo_save(cr);
    roundedRect(cr, w * 0.06, h * 0.06, w * 0.88, h * 0.88, h * 0.2);
    cairo_clip(cr);
    verticalGradient(cr, 0, 0, w, h, hex(0x5A3B24), hex(0x2E1D10));
    cairo_restore(cr);
    roundedRect(cr, w * 0.06, h * 0.06, w * 0.88, h * 0.88, h * 0.2);
    setColor(cr, palette::goldDark, 0.9);
    cairo_set_line_width(cr, h * 0.025);
    cairo_stroke(cr);
}

void drawNav(Canvas& c, const Asset& a) {
    cairo_t* cr = c.cr();
    const double w = c.width(), h = c.height();
    navPlate(cr, w, h);
    setColor(cr, palette::gold);
    // Without text the icon sits slightly higher. drawNavLabel can then add the words over such a
    // picture at 0.74 h.
    icon(cr, a.styleAt(0), w / 2, a.text.empty() ? h * 0.32 : h * 0.36, h * 0.3);
    if (!a.text.empty()) {
        TextStyle t{kSansFont, h * 0.2, palette::cream};
        drawText(cr, a.text, w / 2, h * 0.74, fitText(cr, a.text, t, w * 0.8, h * 0.3));
    }
}

void drawNavLabel(Canvas& c, const Asset& a) {
    // drawn over its state picture: only the label, where the state picture leaves room
    cairo_t* cr = c.cr();
    const double w = c.width(), h = c.height();
    // Size and height on the canvas repeat those of drawNav, so a label laid over a picture sits
    // where a built-in one would. Change both together. There is no fitting here, so long words
    // would run past the plate.
    TextStyle t{kSansFont, h * 0.2, palette::cream};
    drawText(cr, a.text, w / 2, h * 0.74, t);
}

// The text is centred at 0.42 of the side, left of the middle, to make room for the arrow at 0.76.
// The open and closed pictures differ in colour and in the arrow, which is turned by half a
// circle.
void drawTabTip(Canvas& c, const Asset& a) {
    cairo_t* cr = c.cr();
    const double s = c.width();
    const bool open = a.styleAt(0) == "open";
    roundedRect(cr, s * 0.08, s * 0.12, s * 0.84, s * 0.76, s * 0.2);
    setColor(cr, open ? palette::green : palette::brown, 0.95);
    cairo_fill_preserve(cr);
    setColor(cr, palette::gold);
    cairo_set_line_width(cr, s * 0.04);
    cairo_stroke(cr);
    TextStyle t{kSansFont, s * 0.36, palette::cream};
    t.bold = true;
    drawText(cr, a.text, s * 0.42, s / 2, t);
    setColor(cr, palette::gold);
    arrowHead(cr, s * 0.76, s / 2, s * 0.16, open ? 0 : M_PI);
}

// The fill is translucent, so what lies under the highlight still shows through. The gold bar at
// the left is 0.12 h wide whatever the row's length.
void drawHighlight(Canvas& c, const Asset&) {
    cairo_t* cr = c.cr();
    const double w = c.width(), h = c.height();
    roundedRect(cr, 2, 2, w - 4, h - 4, h * 0.2);
    setColor(cr, palette::jade, 0.75);
    cairo_fill(cr);
    cairo_rectangle(cr, 2, h * 0.15, h * 0.12, h * 0.7);
    setColor(cr, palette::gold);
    cairo_fill(cr);
}

void drawMenuRow(Canvas& c, const Asset& a) {
    cairo_t* cr = c.cr();
    const double w = c.width(), h = c.height();
    cairo_rectangle(cr, 0, 0, w, h);
    // The same colour as the face of the "list" panel in drawPanel, so rows merge with it.
    // Changing one calls for the other.
    setColor(cr, hex(0xBAD2BA));
    cairo_fill(cr);
    cairo_rectangle(cr, w * 0.06, h - 3, w * 0.88, 3);
    setColor(cr, palette::woodDark, 0.35);
    cairo_fill(cr);
    const std::string kind = a.styleAt(0);
    const bool warm =
        kind == "marked" || kind == "mute" || kind == "analysing" || kind == "treeopen";
    setColor(cr, warm ? palette::lacquer : palette::jadeDark);
    // The style word is also the icon name, so a new kind needs an icon of that name. It takes the
    // jade colour unless it is added to the warm list above.
    icon(cr, kind == "mute" ? "mute" : kind, h * 0.55, h / 2, h * 0.42);
    TextStyle t{kSansFont, h * 0.34, palette::ink};
    t.bold = true;
    // The label starts at 1.05 h, past the icon, and may be w - 1.2 h wide. On a 600 x 100 row it
    // covers at most 105 to 585.
    drawText(cr, a.text, h * 1.05, h / 2, fitText(cr, a.text, t, w - h * 1.2, h * 0.7), true);
}

void drawVerdict(Canvas& c, const Asset& a) {
    cairo_t* cr = c.cr();
    const double w = c.width(), h = c.height();
    const std::string look = a.styleAt(0);
    const bool good = look == "red" || look == "win";
    // "lose" has no case of its own and takes the last colour, as does an unknown look. Only "red"
    // and "win" have gold letters; the others are cream.
    const Rgb main = look == "black"  ? palette::blackPiece
                     : look == "draw" ? palette::jade
                     : good           ? palette::lacquer
                                      : hex(0x46505A);
    // drawn over the dialog box
    const bool overlay = look == "win" || look == "lose" || look == "draw";
    // An overlay leaves most of its canvas empty and puts a slim ribbon above the middle: at h =
    // 400 it runs from y = 100 to 188. The other looks fill their canvas, at h = 100 from 10 to
    // 90.
    const double cy = overlay ? h * 0.36 : h / 2;
    const double bh = overlay ? h * 0.22 : h * 0.8;
    // a ribbon behind the words
    roundedRect(cr, w * 0.12, cy - bh / 2, w * 0.76, bh, bh * 0.18);
    setColor(cr, main, 0.95);
    cairo_fill_preserve(cr);
    setColor(cr, palette::gold);
    cairo_set_line_width(cr, bh * 0.05);
    cairo_stroke(cr);
    TextStyle t{kBrushFont, bh * 0.7, good ? palette::gold : palette::cream};
    t.shadow = bh * 0.03;
    t.letterSpacing = bh * 0.12;
    drawText(cr, a.text, w / 2, cy, fitText(cr, a.text, t, w * 0.7, bh * 0.8));
}

// The upper part shows a sign and the lower part the label at 0.72 h. "draw" and "new" are made
// here from a character and from lines, "exit" borrows the "back" icon, and other kinds are passed
// on as icon names.
void drawTool(Canvas& c, const Asset& a) {
    cairo_t* cr = c.cr();
    const double w = c.width(), h = c.height();
    plate(cr, w, h, plateLook("wood"), 0.3);
    const std::string kind = a.styleAt(0);
    setColor(cr, palette::brownDark);
    if (kind == "draw") {
        TextStyle t{kBrushFont, h * 0.34, palette::brownDark};
        drawText(cr, "和", w / 2, h * 0.36, t);
    } else if (kind == "new") {
        cairo_set_line_width(cr, h * 0.05);
        roundedRect(cr, w / 2 - h * 0.17, h * 0.2, h * 0.34, h * 0.32, h * 0.04);
        cairo_stroke(cr);
        // The two strokes of the plus cross at 0.36 h, the middle of the box that runs from 0.2 h
        // to 0.52 h.
        cairo_move_to(cr, w / 2, h * 0.26);
        cairo_line_to(cr, w / 2, h * 0.46);
        cairo_move_to(cr, w / 2 - h * 0.1, h * 0.36);
        cairo_line_to(cr, w / 2 + h * 0.1, h * 0.36);
        cairo_stroke(cr);
    } else {
        icon(cr, kind == "exit" ? "back" : kind, w / 2, h * 0.36, h * 0.3);
    }
    TextStyle t{kSansFont, h * 0.22, palette::brownDark};
    t.bold = true;
    drawText(cr, a.text, w / 2, h * 0.72, t);
}

// The marks of a puzzle hint over the board: a bright ring on a cell, or the head of the arrow
// between the two cells, pointing right (the scene turns it along the move).
void drawHintMark(Canvas& c, const Asset& a) {
    cairo_t* cr = c.cr();
    const double w = c.width(), h = c.height();
    const Rgb glow = hex(0x40D678);
    if (a.styleAt(0) == "head") {
        cairo_move_to(cr, w * 0.95, h / 2);
        cairo_line_to(cr, w * 0.1, h * 0.08);
        // This point lies ahead of the two rear corners and makes the notch in the back of the
        // head.
        cairo_line_to(cr, w * 0.3, h / 2);
        cairo_line_to(cr, w * 0.1, h * 0.92);
        cairo_close_path(cr);
        setColor(cr, glow, 0.9);
        cairo_fill_preserve(cr);
        setColor(cr, palette::greenDark, 0.9);
        cairo_set_line_width(cr, h * 0.05);
        cairo_stroke(cr);
        return;
    }
    // The ring is drawn twice on one radius: a wide faint stroke as the glow, then a thin bright
    // one on top. The glow reaches 0.86 r + 0.13 r = 0.99 r, just inside the canvas.
    const double r = std::min(w, h) / 2;
    circle(cr, w / 2, h / 2, r * 0.86);
    setColor(cr, glow, 0.35);
    cairo_set_line_width(cr, r * 0.26);
    cairo_stroke(cr);
    circle(cr, w / 2, h / 2, r * 0.86);
    setColor(cr, glow, 0.95);
    cairo_set_line_width(cr, r * 0.1);
    cairo_stroke(cr);
}

void drawThinking(Canvas& c, const Asset& a) {
    cairo_t* cr = c.cr();
    const double w = c.width(), h = c.height();
    roundedRect(cr, 4, 4, w - 8, h - 8, h * 0.45);
    setColor(cr, palette::night, 0.75);
    cairo_fill_preserve(cr);
    setColor(cr, palette::gold, 0.8);
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
    TextStyle t{kSansFont, h * 0.36, palette::cream};
    drawText(cr, a.text, w / 2, h / 2, fitText(cr, a.text, t, w * 0.8, h * 0.6));
}

void drawPopup(Canvas& c, const Asset&) {
    cairo_t* cr = c.cr();
    const double w = c.width(), h = c.height();
    // The shadow has the size of the sheet but sits 3 px further right and 5 px lower, so it shows
    // along those two edges. Its right and bottom sides end 4 px inside the canvas.
    roundedRect(cr, 6, 8, w - 10, h - 12, w * 0.06);
    setColor(cr, palette::night, 0.35);
    cairo_fill(cr);
    roundedRect(cr, 3, 3, w - 10, h - 12, w * 0.06);
    setColor(cr, hex(0xFFFDF6));
    cairo_fill_preserve(cr);
    setColor(cr, palette::goldDark);
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
}

// Both fill and edge are faint, so the choice beneath remains readable.
void drawPick(Canvas& c, const Asset&) {
    cairo_t* cr = c.cr();
    const double w = c.width(), h = c.height();
    roundedRect(cr, 3, 3, w - 6, h - 6, h * 0.3);
    setColor(cr, palette::gold, 0.16);
    cairo_fill_preserve(cr);
    setColor(cr, palette::goldDark, 0.35);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
}

void drawClear(Canvas&, const Asset&) {
    // A touch area: the picture under it shows; the frame only gives the button its size.
}

}  // namespace

// Returns nullptr for an unknown name, so the caller has to check before calling. The table is
// built once, on the first call, and its string_view keys point at literals, which outlive it. The
// draw functions above are local to this source, so one without an entry cannot be reached by
// name. Keys must differ: of two equal ones the map keeps the first and silently drops the second.
Recipe findRecipe(std::string_view recipe) {
    static const std::map<std::string_view, Recipe> kRecipes = {
        {"pieces", drawPieces},     {"logo", drawLogo},
        {"turn", drawTurn},         {"category", drawCategory},
        {"board", drawBoard},       {"boardnum", drawBoardNumbers},
        {"bg", drawBackground},     {"introtext", drawIntroText},
        {"nine", drawNine},         {"wordmark", drawWordmark},
        {"title", drawTitle},       {"plate", drawPlate},
        {"text", drawLabelAsset},   {"link", drawLink},
        {"agreebar", drawAgreeBar}, {"tick", drawTick},
        {"panel", drawPanel},       {"noticetext", drawNoticeText},
        {"icon", drawIconAsset},    {"bar", drawBar},
        {"tab", drawTab},           {"decorate", drawDecorate},
        {"row", drawRow},           {"intro", drawIntroBanner},
        {"usercard", drawUserCard}, {"badge", drawBadge},
        {"nav", drawNav},           {"navlabel", drawNavLabel},
        {"tabtip", drawTabTip},     {"highlight", drawHighlight},
        {"menurow", drawMenuRow},   {"verdict", drawVerdict},
        {"tool", drawTool},         {"thinking", drawThinking},  {"hintmark", drawHintMark},
        {"popup", drawPopup},       {"pick", drawPick},
        {"clear", drawClear},
    };
    const auto it = kRecipes.find(recipe);
    return it == kRecipes.end() ? nullptr : it->second;
}

}  // namespace assetgen
