#include "tools/assetgen/Draw.h"

#include "tools/assetgen/AssetTable.h"

#include "app/board/BoardPicture.h"

#include <cmath>

namespace assetgen {

// The grid's fractions live in app/board/BoardPicture.h, which the board geometry of the
// scenes reads too: a piece placed there lands on these lines.
namespace bp = app::boardpicture;

double boardColumnX(int column) {
    return bp::columnX(column);
}

double boardRowY(int row) {
    return bp::rowYFromTop(row);
}

namespace {

struct Grid {
    double w, h;
    double x(double c) const { return w * bp::columnX(c); }
    double y(double r) const { return h * bp::rowYFromTop(r); }
    double pitch() const { return w / bp::kPitchesWide; }
};

void line(cairo_t* cr, double x0, double y0, double x1, double y1) {
    cairo_move_to(cr, x0, y0);
    cairo_line_to(cr, x1, y1);
}

// The small corner marks of the cannon and soldier points.
void pointMark(cairo_t* cr, const Grid& g, int c, int r) {
    const double gap = g.pitch() * 0.08, arm = g.pitch() * 0.18;
    const double x = g.x(c), y = g.y(r);
    for (const int sx : {-1, 1}) {
        if ((c == 0 && sx < 0) || (c == 8 && sx > 0)) {
            continue;
        }
        for (const int sy : {-1, 1}) {
            cairo_move_to(cr, x + sx * gap, y + sy * (gap + arm));
            cairo_line_to(cr, x + sx * gap, y + sy * gap);
            cairo_line_to(cr, x + sx * (gap + arm), y + sy * gap);
        }
    }
}

void gridPath(cairo_t* cr, const Grid& g) {
    for (int r = 0; r < 10; ++r) {
        line(cr, g.x(0), g.y(r), g.x(8), g.y(r));
    }
    for (int c = 0; c < 9; ++c) {
        if (c == 0 || c == 8) {
            line(cr, g.x(c), g.y(0), g.x(c), g.y(9));
        } else {  // the river cuts the inner files
            line(cr, g.x(c), g.y(0), g.x(c), g.y(4));
            line(cr, g.x(c), g.y(5), g.x(c), g.y(9));
        }
    }
    for (const int top : {0, 7}) {  // palace diagonals
        line(cr, g.x(3), g.y(top), g.x(5), g.y(top + 2));
        line(cr, g.x(5), g.y(top), g.x(3), g.y(top + 2));
    }
    for (const int r : {2, 7}) {
        pointMark(cr, g, 1, r);
        pointMark(cr, g, 7, r);
    }
    for (const int r : {3, 6}) {
        for (int c = 0; c <= 8; c += 2) {
            pointMark(cr, g, c, r);
        }
    }
}

}  // namespace

void drawBoard(Canvas& canvas, const Asset& asset) {
    cairo_t* cr = canvas.cr();
    const Grid g{double(canvas.width()), double(canvas.height())};
    const double w = g.w, h = g.h, p = g.pitch();
    // wood with a darker bevelled rim
    woodGrain(cr, 0, 0, w, h, hex(0xE2B877), hex(0x7A4A20), 7, 1.2);
    cairo_pattern_t* vignette =
        cairo_pattern_create_radial(w / 2, h / 2, h * 0.3, w / 2, h / 2, h * 0.75);
    cairo_pattern_add_color_stop_rgba(vignette, 0, 0, 0, 0, 0);
    cairo_pattern_add_color_stop_rgba(vignette, 1, 0.25, 0.12, 0.02, 0.35);
    cairo_set_source(cr, vignette);
    cairo_paint(cr);
    cairo_pattern_destroy(vignette);
    roundedRect(cr, 3, 3, w - 6, h - 6, p * 0.12);
    setColor(cr, hex(0x5C3414), 0.8);
    cairo_set_line_width(cr, 6);
    cairo_stroke(cr);

    const Rgb lineInk = hex(0x3A2212);
    const double thin = std::max(2.0, p * 0.05);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_SQUARE);
    // a faint light edge under every line makes it read as carved
    cairo_save(cr);
    cairo_translate(cr, thin * 0.5, thin * 0.5);
    gridPath(cr, g);
    setColor(cr, hex(0xFFF0D0), 0.35);
    cairo_set_line_width(cr, thin);
    cairo_stroke(cr);
    cairo_restore(cr);
    gridPath(cr, g);
    setColor(cr, lineInk, 0.92);
    cairo_set_line_width(cr, thin);
    cairo_stroke(cr);
    // the thick outer frame just outside the grid
    const double pad = p * 0.16;
    cairo_rectangle(cr, g.x(0) - pad, g.y(0) - pad, g.x(8) - g.x(0) + 2 * pad,
                    g.y(9) - g.y(0) + 2 * pad);
    cairo_set_line_width(cr, thin * 2);
    cairo_stroke(cr);

    // river words, upright for red, in the two halves of the river
    const std::vector<std::string> words =
        split(asset.text.empty() ? "楚河|汉界" : asset.text, '|');
    TextStyle t{kBrushFont, p * 0.7, lineInk, 0.85};
    const double riverY = (g.y(4) + g.y(5)) / 2;
    const double slots[2][2] = {{1.6, 2.6}, {5.4, 6.4}};
    for (std::size_t half = 0; half < 2 && half < words.size(); ++half) {
        // one glyph per slot: the words are two characters of three UTF-8 bytes each
        const std::string& word = words[half];
        for (std::size_t i = 0; i < 2 && i * 3 + 3 <= word.size(); ++i) {
            drawText(cr, word.substr(i * 3, 3), g.x(slots[half][i]), riverY, t);
        }
    }
}

void drawBoardNumbers(Canvas& canvas, const Asset& asset) {
    cairo_t* cr = canvas.cr();
    const Grid g{double(canvas.width()), double(canvas.height())};
    static constexpr const char* kRed[9] = {"九", "八", "七", "六", "五", "四", "三", "二", "一"};
    // Each side counts files from its own right. On a board turned to be seen from black's
    // side, black's numbers run 9 to 1 along the bottom and red's 一 to 九 along the top.
    const bool turned = asset.styleAt(0) == "turned";
    TextStyle t{kSansFont, g.pitch() * 0.34, hex(0x3A2212), 0.85};
    t.bold = true;
    // in the margins, clear of the pieces on the outer ranks
    const double top = g.y(0) * 0.3, bottom = g.h - (g.h - g.y(9)) * 0.3;
    for (int c = 0; c < 9; ++c) {
        const std::string black = std::to_string(turned ? 9 - c : c + 1);
        const char* red = kRed[turned ? 8 - c : c];
        drawText(cr, turned ? red : black, g.x(c), top, t);
        drawText(cr, turned ? black : red, g.x(c), bottom, t);
    }
}

}  // namespace assetgen
