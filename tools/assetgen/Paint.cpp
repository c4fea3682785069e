/*
 * Supplies the drawing primitives for a cairo context: colours, shapes, Pango text and procedural
 * textures. The shape helpers only add to the current path, so the caller picks a colour and then
 * fills or strokes. Text is built by makeLayout and painted by paintLayout; measuring uses the
 * same layout builder as drawing, so measured sizes match what is drawn. The textures take their
 * variation from an Rng seeded by the caller, so adding or reordering its calls changes the
 * picture for a given seed.
 */
#include "tools/assetgen/Paint.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>

namespace assetgen {

// t = 0 gives a and t = 1 gives b; channels 0.2 and 0.6 at t = 0.25 give 0.3. t is not clamped, so
// values outside 0 to 1 extrapolate.
Rgb mix(Rgb a, Rgb b, double t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

// The context is created from the surface, so surface_ must stay declared before cr_; that order
// also destroys the context first. A new ARGB32 surface starts fully transparent.
Canvas::Canvas(int width, int height)
    : width_(width),
      height_(height),
      surface_(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height)),
      cr_(cairo_create(surface_.get())) {}

void setColor(cairo_t* cr, Rgb c, double alpha) {
    cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha);
}

void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
    // Limits the radius to half the shorter side so that opposite corners cannot overlap: a 100 x
    // 40 box with r = 30 uses 20 and gets semicircular ends.
    r = std::min({r, w / 2, h / 2});
    // Without a new sub-path, cairo would draw a line from the current point to the first arc. The
    // straight edges need no calls, as each arc is joined to the end of the previous one.
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

void circle(cairo_t* cr, double cx, double cy, double r) {
    cairo_new_sub_path(cr);
    cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
}

namespace {

struct LayoutDeleter {
    void operator()(PangoLayout* l) const { g_object_unref(l); }
};
using Layout = std::unique_ptr<PangoLayout, LayoutDeleter>;

// Shared by all text functions, so a style setting that affects glyph size belongs here. Outline,
// shadow and colour are left to paintLayout.
Layout makeLayout(cairo_t* cr, std::string_view text, const TextStyle& style) {
    Layout layout(pango_cairo_create_layout(cr));
    PangoFontDescription* desc = pango_font_description_new();
    pango_font_description_set_family(desc, style.family.c_str());
    // An absolute size is in device units, so px does not depend on the font map's resolution.
    pango_font_description_set_absolute_size(desc, style.px * PANGO_SCALE);
    pango_font_description_set_weight(desc, style.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_layout_set_font_description(layout.get(), desc);
    // The layout keeps its own copy of the description, so this one can be freed at once.
    pango_font_description_free(desc);
    if (style.letterSpacing != 0) {
        PangoAttrList* attrs = pango_attr_list_new();
        // The list takes ownership of the attribute, so only the list is released below.
        pango_attr_list_insert(
            attrs, pango_attr_letter_spacing_new(int(style.letterSpacing * PANGO_SCALE)));
        pango_layout_set_attributes(layout.get(), attrs);
        pango_attr_list_unref(attrs);
    }
    // The length is passed explicitly because a string_view need not end in a null byte.
    pango_layout_set_text(layout.get(), text.data(), int(text.size()));
    return layout;
}

// Paints from back to front: shadow, outline, fill. (x, y) is the top left of the layout's logical
// box, not of the ink.
void paintLayout(cairo_t* cr, PangoLayout* layout, double x, double y, const TextStyle& style) {
    if (style.shadow > 0) {
        cairo_move_to(cr, x + style.shadow, y + style.shadow);
        setColor(cr, palette::night, 0.45 * style.alpha);
        pango_cairo_show_layout(cr, layout);
    }
    // The stroke is centred on the glyph edge and the fill then covers its inner half, so with an
    // opaque fill an outline of 6 shows about 3 px outside the glyph.
    if (style.outline > 0) {
        cairo_move_to(cr, x, y);
        pango_cairo_layout_path(cr, layout);
        setColor(cr, style.outlineColor, style.alpha);
        cairo_set_line_width(cr, style.outline);
        // Round joins prevent long spikes at the sharp corners of glyphs.
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_stroke(cr);
    }
    cairo_move_to(cr, x, y);
    setColor(cr, style.color, style.alpha);
    pango_cairo_show_layout(cr, layout);
}

}  // namespace

// Only the glyph ink is counted; the outline and shadow reach beyond the returned box, so callers
// must leave room for them.
TextBox measureText(cairo_t* cr, std::string_view text, const TextStyle& style) {
    const Layout layout = makeLayout(cr, text, style);
    PangoRectangle ink;
    pango_layout_get_pixel_extents(layout.get(), &ink, nullptr);
    return {double(ink.width), double(ink.height)};
}

void drawText(cairo_t* cr, std::string_view text, double x, double cy, const TextStyle& style,
              bool left) {
    const Layout layout = makeLayout(cr, text, style);
    // Centre on the ink, not the logical box: CJK faces sit low in their logical line.
    PangoRectangle ink;
    pango_layout_get_pixel_extents(layout.get(), &ink, nullptr);
    // The ink starts ink.x to the right of the layout origin, so that offset is subtracted. With x
    // = 100, ink.x = 3 and a width of 40 the origin is 77 and the ink spans 80 to 120.
    const double ox = left ? x - ink.x : x - ink.x - ink.width / 2.0;
    const double oy = cy - ink.y - ink.height / 2.0;
    paintLayout(cr, layout.get(), ox, oy, style);
}

// Shrinks by 7% a step until the ink fits, for example 32, 29.76, then about 27.7, so the result
// can lie up to one step below the exact limit. Only px changes; letter spacing, outline and
// shadow keep their values. After 40 steps, at roughly 5% of the starting size, the style is
// returned even if it still does not fit.
TextStyle fitText(cairo_t* cr, std::string_view text, TextStyle style, double maxWidth,
                  double maxHeight) {
    for (int i = 0; i < 40; ++i) {
        const TextBox box = measureText(cr, text, style);
        if (box.width <= maxWidth && box.height <= maxHeight) {
            break;
        }
        style.px *= 0.93;
    }
    return style;
}

// Unlike drawText, y is the top of the logical box and no ink centring is done. The returned
// height is that of all wrapped lines, without outline or shadow.
double drawParagraph(cairo_t* cr, std::string_view text, double x, double y, double width,
                     const TextStyle& style, double lineSpacing) {
    const Layout layout = makeLayout(cr, text, style);
    // The width and wrapping have to be set before painting, since they decide the line breaks
    // that both the drawing and the returned height use.
    pango_layout_set_width(layout.get(), int(width * PANGO_SCALE));
    // Breaks between words where possible, and inside a word only when it is too long for a line.
    pango_layout_set_wrap(layout.get(), PANGO_WRAP_WORD_CHAR);
    pango_layout_set_line_spacing(layout.get(), float(lineSpacing));
    paintLayout(cr, layout.get(), x, y, style);
    PangoRectangle logical;
    pango_layout_get_pixel_extents(layout.get(), nullptr, &logical);
    return logical.height;
}

// A xorshift step. Each of the three operations is reversible, so a nonzero state never turns into
// zero, which would repeat forever.
unsigned Rng::next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return state_;
}

void woodGrain(cairo_t* cr, double x, double y, double w, double h, Rgb base, Rgb dark,
               unsigned seed, double strength) {
    // The save and restore pair confines the clip to this call; the clip is needed because the
    // grain lines run past the rectangle.
    cairo_save(cr);
    cairo_rectangle(cr, x, y, w, h);
    cairo_clip(cr);
    setColor(cr, base);
    cairo_paint(cr);
    Rng rng(seed);
    // One smooth displacement field for all lines, so neighbours run nearly parallel like
    // real grain instead of crossing.
    const double scale = std::max(w, h);
    // Two sine waves, a long one and a short ripple, scale with the longer side: at 1000 px the
    // periods are 600 to 1100 and 180 to 300, the amplitudes 18 and 4.
    const double p1 = rng.range(0.6, 1.1) * scale, p2 = rng.range(0.18, 0.3) * scale;
    const double a1 = scale * 0.018, a2 = scale * 0.004;
    const double q1 = rng.range(0.002, 0.004), q2 = rng.range(0.01, 0.02);
    // About 260 lines over the height, but never closer than 2.5 px on average settings: h = 1300
    // gives 5, and anything below 650 gives 2.5.
    const double spacing = std::max(2.5, h / 260);
    // Starts and ends two large amplitudes outside the rectangle. A line moves by at most a1 + a2,
    // so displacement leaves no bare strip at the top or bottom.
    for (double gy = y - a1 * 2; gy < y + h + a1 * 2; gy += spacing * rng.range(0.6, 1.6)) {
        const double phase1 = gy * q1, phase2 = gy * q2;
        cairo_move_to(cr, x - 10, gy);
        for (double gx = x - 10; gx <= x + w + 10; gx += 10) {
            const double d = a1 * std::sin(2 * M_PI * (gx - x) / p1 + phase1) +
                             a2 * std::sin(2 * M_PI * (gx - x) / p2 + phase2);
            cairo_line_to(cr, gx, gy + d);
        }
        setColor(cr, dark, rng.range(0.02, 0.11) * strength);
        // Lines thicken only once the longer side exceeds 1200 px.
        cairo_set_line_width(cr, rng.range(0.6, 2.2) * std::max(1.0, scale / 1200.0));
        cairo_stroke(cr);
    }
    cairo_restore(cr);
}

void paperFibres(cairo_t* cr, double w, double h, unsigned seed, double alpha) {
    Rng rng(seed);
    // One fibre per 900 square units, so 1200 x 900 gets 1200. They start within a box at the
    // origin, so callers translate the context to place them elsewhere.
    const int count = int(w * h / 900);
    cairo_set_line_width(cr, 1.2);
    for (int i = 0; i < count; ++i) {
        const double fx = rng.uniform() * w;
        const double fy = rng.uniform() * h;
        // Half a turn covers every orientation a line can have.
        const double angle = rng.range(0, M_PI);
        const double len = rng.range(3, 14);
        cairo_move_to(cr, fx, fy);
        cairo_line_to(cr, fx + len * std::cos(angle), fy + len * std::sin(angle));
        setColor(cr, rng.next() % 2 ? palette::woodDark : palette::cream, alpha * rng.uniform());
        cairo_stroke(cr);
    }
}

void verticalGradient(cairo_t* cr, double x, double y, double w, double h, Rgb top, Rgb bottom,
                      double alpha) {
    // The axis is vertical, so its x coordinate has no effect on the colours.
    cairo_pattern_t* p = cairo_pattern_create_linear(0, y, 0, y + h);
    cairo_pattern_add_color_stop_rgba(p, 0, top.r, top.g, top.b, alpha);
    cairo_pattern_add_color_stop_rgba(p, 1, bottom.r, bottom.g, bottom.b, alpha);
    cairo_rectangle(cr, x, y, w, h);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    // The context holds its own reference to the pattern, so this only gives up the local one.
    cairo_pattern_destroy(p);
}

}  // namespace assetgen
