#pragma once

#include <cairo.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace assetgen {

struct Rgb {
    double r = 0, g = 0, b = 0;
};

// 0xRRGGBB to a cairo colour.
constexpr Rgb hex(std::uint32_t value) {
    return {((value >> 16) & 0xff) / 255.0, ((value >> 8) & 0xff) / 255.0, (value & 0xff) / 255.0};
}
Rgb mix(Rgb a, Rgb b, double t);

// The palette every picture draws from, so that the app reads as one design.
namespace palette {
inline constexpr Rgb woodLight = hex(0xE9C98F);
inline constexpr Rgb wood = hex(0xD2A062);
inline constexpr Rgb woodDark = hex(0x8A5A2B);
inline constexpr Rgb ink = hex(0x2A1F17);
inline constexpr Rgb lacquer = hex(0xA3261F);
inline constexpr Rgb lacquerDark = hex(0x6E1510);
inline constexpr Rgb jade = hex(0x3E6E55);
inline constexpr Rgb jadeDark = hex(0x1F3D30);
inline constexpr Rgb gold = hex(0xE8C66E);
inline constexpr Rgb goldDark = hex(0xA9812F);
inline constexpr Rgb cream = hex(0xF7EBD0);
inline constexpr Rgb paper = hex(0xF3E6C8);
inline constexpr Rgb green = hex(0x4F8A4B);
inline constexpr Rgb greenDark = hex(0x2D5A2C);
inline constexpr Rgb brown = hex(0x8C5A32);
inline constexpr Rgb brownDark = hex(0x5A3519);
inline constexpr Rgb yellow = hex(0xD9A93A);
inline constexpr Rgb grey = hex(0x8A8580);
inline constexpr Rgb night = hex(0x1E1B18);
inline constexpr Rgb redPiece = hex(0xB3261E);
inline constexpr Rgb blackPiece = hex(0x1D1A18);
}  // namespace palette

// Font families from Debian packages: a brush (kai) face for pieces and titles, a sans face
// for labels.
inline constexpr const char* kBrushFont = "AR PL UKai CN";
inline constexpr const char* kSansFont = "WenQuanYi Micro Hei";

// An ARGB32 picture being drawn. Owns its cairo surface and context.
class Canvas {
  public:
    Canvas(int width, int height);
    cairo_t* cr() const { return cr_.get(); }
    cairo_surface_t* surface() const { return surface_.get(); }
    int width() const { return width_; }
    int height() const { return height_; }

  private:
    struct SurfaceDeleter {
        void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
    };
    struct ContextDeleter {
        void operator()(cairo_t* c) const { cairo_destroy(c); }
    };
    int width_;
    int height_;
    std::unique_ptr<cairo_surface_t, SurfaceDeleter> surface_;
    std::unique_ptr<cairo_t, ContextDeleter> cr_;
};

void setColor(cairo_t* cr, Rgb c, double alpha = 1.0);
void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r);
void circle(cairo_t* cr, double cx, double cy, double r);

struct TextStyle {
    std::string family = kSansFont;
    double px = 32;
    Rgb color = palette::ink;
    double alpha = 1.0;
    bool bold = false;
    double outline = 0;  // stroke width drawn under the fill, 0 for none
    Rgb outlineColor = palette::ink;
    double shadow = 0;         // offset of a soft dark copy, 0 for none
    double letterSpacing = 0;  // extra px between characters
};

struct TextBox {
    double width = 0, height = 0;  // ink extents in px
};

// Measures the ink rectangle of one line.
TextBox measureText(cairo_t* cr, std::string_view text, const TextStyle& style);
// Draws one line whose ink rectangle is centred on (cx, cy); left-aligned at x when left.
void drawText(cairo_t* cr, std::string_view text, double x, double cy, const TextStyle& style,
              bool left = false);
// The largest size not above style.px whose ink fits maxWidth x maxHeight.
TextStyle fitText(cairo_t* cr, std::string_view text, TextStyle style, double maxWidth,
                  double maxHeight);
// Draws wrapped paragraph text in the box; returns the height used.
double drawParagraph(cairo_t* cr, std::string_view text, double x, double y, double width,
                     const TextStyle& style, double lineSpacing = 1.35);

// Wood: base colour with long soft grain lines, deterministic for a seed.
void woodGrain(cairo_t* cr, double x, double y, double w, double h, Rgb base, Rgb dark,
               unsigned seed, double strength = 1.0);
// Light paper fibre noise over the current clip.
void paperFibres(cairo_t* cr, double w, double h, unsigned seed, double alpha);
// A vertical gradient filling the rectangle.
void verticalGradient(cairo_t* cr, double x, double y, double w, double h, Rgb top, Rgb bottom,
                      double alpha = 1.0);

// A small deterministic generator so that every build draws the same pixels.
class Rng {
  public:
    explicit Rng(unsigned seed) : state_(seed * 2654435761u + 1u) {}
    unsigned next();
    double uniform() { return (next() & 0xffffff) / double(0x1000000); }
    double range(double lo, double hi) { return lo + (hi - lo) * uniform(); }

  private:
    unsigned state_;
};

}  // namespace assetgen
