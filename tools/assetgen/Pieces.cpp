#include "tools/assetgen/Draw.h"

#include <array>
#include <cmath>
#include <cstdlib>

namespace assetgen {

namespace {

// Traditional characters, kind order: chariot, horse, elephant, advisor, general, cannon,
// soldier.
constexpr std::array<const char*, 7> kBlackNames = {"車", "馬", "象", "士", "將", "砲", "卒"};
constexpr std::array<const char*, 7> kRedNames = {"俥", "傌", "相", "仕", "帥", "炮", "兵"};

// Glyph lettering for a disc of radius r: brush strokes blur away on a disc a few pixels wide
// (the small resource set), so small discs get a bold sans face filling more of the disc.
TextStyle glyphStyle(double r, const char* family, double px, Rgb color) {
    TextStyle t{family, px, color};
    if (r < 12) {
        t.family = kSansFont;
        t.bold = true;
        t.px = r * 1.15;
    }
    return t;
}

void softShadow(cairo_t* cr, double cx, double cy, double r) {
    for (int i = 4; i >= 1; --i) {
        circle(cr, cx + r * 0.03, cy + r * 0.06, r + i * r * 0.015);
        setColor(cr, palette::night, 0.07);
        cairo_fill(cr);
    }
}

void radialFace(cairo_t* cr, double cx, double cy, double r, Rgb light, Rgb dark) {
    cairo_pattern_t* p =
        cairo_pattern_create_radial(cx - r * 0.35, cy - r * 0.4, r * 0.1, cx, cy, r);
    cairo_pattern_add_color_stop_rgb(p, 0, light.r, light.g, light.b);
    cairo_pattern_add_color_stop_rgb(p, 1, dark.r, dark.g, dark.b);
    circle(cr, cx, cy, r);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
}

void ring(cairo_t* cr, double cx, double cy, double r, double width, Rgb c, double alpha = 1) {
    circle(cr, cx, cy, r);
    setColor(cr, c, alpha);
    cairo_set_line_width(cr, width);
    cairo_stroke(cr);
}

// Wooden piece with an engraved ring and an engraved brush character.
void woodPiece(cairo_t* cr, double cx, double cy, double r, int side, const char* name) {
    const Rgb ink = side == 1 ? palette::redPiece : palette::blackPiece;
    softShadow(cr, cx, cy, r);
    circle(cr, cx, cy, r);
    setColor(cr, hex(0x8E5B2C));
    cairo_fill(cr);
    radialFace(cr, cx, cy - r * 0.05, r * 0.93, hex(0xF6DDAA), hex(0xCF9D5C));
    cairo_save(cr);
    circle(cr, cx, cy - r * 0.05, r * 0.93);
    cairo_clip(cr);
    for (int i = 0; i < 5; ++i) {  // end-grain rings
        circle(cr, cx + r * 0.6, cy - r * 0.7, r * (0.5 + 0.33 * i));
        setColor(cr, palette::woodDark, 0.07);
        cairo_set_line_width(cr, r * 0.03);
        cairo_stroke(cr);
    }
    cairo_restore(cr);
    ring(cr, cx + r * 0.02, cy - r * 0.02, r * 0.76, r * 0.05, hex(0xFFF1CF), 0.7);
    ring(cr, cx, cy - r * 0.05, r * 0.76, r * 0.055, ink, 0.85);
    TextStyle t = glyphStyle(r, kBrushFont, r * 1.22, hex(0xFFF3D8));
    t.alpha = 0.75;
    drawText(cr, name, cx + r * 0.03, cy - r * 0.02, t);
    t.color = ink;
    t.alpha = 1;
    drawText(cr, name, cx, cy - r * 0.06, t);
}

// Ivory disc with a double ring in the side's colour and a bold sans character.
void ivoryPiece(cairo_t* cr, double cx, double cy, double r, int side, const char* name) {
    const Rgb ink = side == 1 ? hex(0xC0271D) : hex(0x1F2A2E);
    softShadow(cr, cx, cy, r);
    circle(cr, cx, cy, r);
    setColor(cr, hex(0xBFAF8C));
    cairo_fill(cr);
    radialFace(cr, cx, cy - r * 0.04, r * 0.94, hex(0xFFFBF0), hex(0xE6D6B2));
    ring(cr, cx, cy - r * 0.04, r * 0.83, r * 0.09, ink);
    ring(cr, cx, cy - r * 0.04, r * 0.68, r * 0.03, ink, 0.8);
    TextStyle t = glyphStyle(r, kSansFont, r * 1.02, ink);
    t.bold = true;
    drawText(cr, name, cx, cy - r * 0.05, t);
}

// Lacquered disc (red side) or dark jade disc (black side) with metal ring and character.
void lacquerPiece(cairo_t* cr, double cx, double cy, double r, int side, const char* name) {
    const bool red = side == 1;
    const Rgb metal = red ? palette::gold : hex(0xDCE3DA);
    softShadow(cr, cx, cy, r);
    circle(cr, cx, cy, r);
    setColor(cr, red ? palette::lacquerDark : hex(0x10241B));
    cairo_fill(cr);
    radialFace(cr, cx, cy - r * 0.04, r * 0.93, red ? hex(0xD6463A) : hex(0x4C7F68),
               red ? hex(0x8C1C15) : hex(0x173327));
    ring(cr, cx, cy - r * 0.04, r * 0.8, r * 0.05, metal);
    ring(cr, cx, cy - r * 0.04, r * 0.7, r * 0.02, metal, 0.8);
    TextStyle t = glyphStyle(r, kBrushFont, r * 1.15, metal);
    t.shadow = r * 0.04;
    drawText(cr, name, cx, cy - r * 0.06, t);
    // a glaze highlight across the top
    cairo_pattern_t* p = cairo_pattern_create_linear(0, cy - r, 0, cy);
    cairo_pattern_add_color_stop_rgba(p, 0, 1, 1, 1, 0.28);
    cairo_pattern_add_color_stop_rgba(p, 1, 1, 1, 1, 0);
    cairo_save(cr);
    cairo_scale(cr, 1, 1);
    circle(cr, cx, cy - r * 0.38, r * 0.55);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_restore(cr);
    cairo_pattern_destroy(p);
}

// Last-move markers. Marker 0 frames a cell with four corner brackets; marker 1 is a dotted
// ring. Which end of the move each one marks is the scene's choice, so both read as "moved".
void marker(cairo_t* cr, double cx, double cy, double cell, int number) {
    const Rgb hue = hex(0x2E9E6A);
    if (number == 0) {
        const double h = cell * 0.43, arm = cell * 0.16;
        for (int pass = 0; pass < 2; ++pass) {
            cairo_set_line_width(cr, pass == 0 ? cell * 0.085 : cell * 0.045);
            setColor(cr, pass == 0 ? palette::cream : hue, pass == 0 ? 0.85 : 1);
            for (const int sx : {-1, 1}) {
                for (const int sy : {-1, 1}) {
                    cairo_move_to(cr, cx + sx * h, cy + sy * (h - arm));
                    cairo_line_to(cr, cx + sx * h, cy + sy * h);
                    cairo_line_to(cr, cx + sx * (h - arm), cy + sy * h);
                    cairo_stroke(cr);
                }
            }
        }
        return;
    }
    const double r = cell * 0.2;
    circle(cr, cx, cy, r);
    setColor(cr, hue, 0.35);
    cairo_fill(cr);
    static constexpr double kDash[] = {4, 3};
    cairo_set_dash(cr, kDash, 2, 0);
    ring(cr, cx, cy, r, cell * 0.04, hue);
    cairo_set_dash(cr, nullptr, 0, 0);
}

void drawCell(cairo_t* cr, double cx, double cy, double cell, int style, int side, int kind) {
    if (side == 2) {
        marker(cr, cx, cy, cell, kind);
        return;
    }
    // 0.43 of the cell: drawn at 1.25 x the cell on the board, a disc then stays just under
    // one grid pitch, so neighbours never overlap.
    const double r = cell * 0.43;
    const char* name = side == 1 ? kRedNames[kind] : kBlackNames[kind];
    switch (style) {
        case 2:
            ivoryPiece(cr, cx, cy, r, side, name);
            break;
        case 3:
            lacquerPiece(cr, cx, cy, r, side, name);
            break;
        default:
            woodPiece(cr, cx, cy, r, side, name);
            break;
    }
}

}  // namespace

void drawPieceCell(cairo_t* cr, double x, double y, double cell, int style, int side, int kind) {
    const double cx = x + cell / 2, cy = y + cell / 2;
    // a cell is cut out on its own: nothing, not even a shadow, may reach its neighbours
    cairo_save(cr);
    cairo_rectangle(cr, x, y, cell, cell);
    cairo_clip(cr);
    drawCell(cr, cx, cy, cell, style, side, kind);
    cairo_restore(cr);
}

void drawPieces(Canvas& canvas, const Asset& asset) {
    const int style = std::atoi(asset.styleAt(0, "1").c_str());
    const double cell = canvas.width() / 7.0;
    for (int kind = 0; kind < 7; ++kind) {
        drawPieceCell(canvas.cr(), kind * cell, 0, cell, style, 0, kind);
        drawPieceCell(canvas.cr(), kind * cell, cell, cell, style, 1, kind);
    }
    drawPieceCell(canvas.cr(), 0, 2 * cell, cell, style, 2, 0);
    drawPieceCell(canvas.cr(), cell, 2 * cell, cell, style, 2, 1);
}

void drawLogo(Canvas& canvas, const Asset& asset) {
    cairo_t* cr = canvas.cr();
    const double w = canvas.width();
    const double cx = w / 2, cy = w / 2, r = w * 0.42;
    softShadow(cr, cx, cy, r);
    for (int i = 0; i < 12; ++i) {  // outer petals
        const double a = i * M_PI / 6;
        circle(cr, cx + std::cos(a) * r * 0.98, cy + std::sin(a) * r * 0.98, r * 0.09);
        setColor(cr, palette::gold);
        cairo_fill(cr);
    }
    lacquerPiece(cr, cx, cy, r * 0.92, 0, asset.text.empty() ? "帥" : asset.text.c_str());
    ring(cr, cx, cy - r * 0.04, r * 0.97, r * 0.025, palette::goldDark);
}

void drawTurn(Canvas& canvas, const Asset& asset) {
    cairo_t* cr = canvas.cr();
    const double w = canvas.width(), h = canvas.height();
    const int side = asset.styleAt(0) == "red" ? 1 : 0;
    roundedRect(cr, w * 0.04, h * 0.04, w * 0.92, h * 0.92, h * 0.2);
    setColor(cr, palette::night, 0.55);
    cairo_fill_preserve(cr);
    setColor(cr, palette::gold, 0.9);
    cairo_set_line_width(cr, h * 0.025);
    cairo_stroke(cr);
    woodPiece(cr, w * 0.5, h * 0.4, h * 0.27, side, asset.text.c_str());
    TextStyle t{kSansFont, h * 0.19, side == 1 ? hex(0xFF8A70) : palette::cream};
    t.bold = true;
    drawText(cr, side == 1 ? "红方走" : "黑方走", w * 0.5, h * 0.82, t);
}

void drawCategory(Canvas& canvas, const Asset& asset) {
    cairo_t* cr = canvas.cr();
    const double w = canvas.width();
    const int id = std::atoi(asset.styleAt(0, "1").c_str());
    // alternate the two sides' looks down the list
    const int side = id % 2;
    lacquerPiece(cr, w / 2, w / 2, w * 0.42, side, asset.text.c_str());
}

}  // namespace assetgen
