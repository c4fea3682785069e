#include "tools/assetgen/Draw.h"

#include <cmath>

namespace assetgen {

namespace {

// Layers of soft ink-wash hills across the width, lightest first.
void inkHills(cairo_t* cr, double w, double baseY, double height, unsigned seed, Rgb tone,
              int layers) {
    Rng rng(seed);
    for (int layer = 0; layer < layers; ++layer) {
        const double y0 = baseY + layer * height * 0.22;
        const double phase = rng.range(0, 6.3), phase2 = rng.range(0, 6.3);
        cairo_move_to(cr, 0, y0 + height);
        for (double x = 0; x <= w + 8; x += 8) {
            const double v = std::sin(phase + x / w * 5.1) * 0.5 +
                             std::sin(phase2 + x / w * 13.7) * 0.2 +
                             std::sin(x / w * 31.0 + layer) * 0.05;
            cairo_line_to(cr, x, y0 - v * height * 0.45);
        }
        cairo_line_to(cr, w, y0 + height * 3);
        cairo_line_to(cr, 0, y0 + height * 3);
        cairo_close_path(cr);
        cairo_pattern_t* p = cairo_pattern_create_linear(0, y0 - height * 0.5, 0, y0 + height);
        const double a = 0.16 + 0.12 * layer;
        cairo_pattern_add_color_stop_rgba(p, 0, tone.r, tone.g, tone.b, a);
        cairo_pattern_add_color_stop_rgba(p, 1, tone.r, tone.g, tone.b, 0.02);
        cairo_set_source(cr, p);
        cairo_fill(cr);
        cairo_pattern_destroy(p);
    }
}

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
    const double u = w / 360;
    for (int i = 0; i < 2; ++i) {
        const double d = inset + i * 5 * u;
        cairo_rectangle(cr, d, d, w - 2 * d, h - 2 * d);
        setColor(cr, c, alpha);
        cairo_set_line_width(cr, i == 0 ? 2.2 * u : 0.9 * u);
        cairo_stroke(cr);
    }
    for (const double x : {inset, w - inset}) {
        for (const double y : {inset, h - inset}) {
            cairo_rectangle(cr, x - 6 * u, y - 6 * u, 12 * u, 12 * u);
            setColor(cr, c, alpha);
            cairo_fill(cr);
        }
    }
}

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
        verticalGradient(cr, 0, 0, w, h * 0.1, hex(0xD9C7A0), palette::paper, 0.6);
    } else if (kind == "boardarea") {
        verticalGradient(cr, 0, 0, w, h, hex(0x31563F), hex(0x1E3A2A));
        radialGlow(cr, w / 2, h * 0.55, h * 0.6, hex(0x4E7D5E), 0.45);
        carvedFrame(cr, w, h, w * 0.02, palette::gold, 0.25);
    } else {
        setColor(cr, palette::night);
        cairo_paint(cr);
    }
}

void drawIntroText(Canvas& canvas, const Asset&) {
    cairo_t* cr = canvas.cr();
    const double w = canvas.width();
    const double u = w / 320;  // px per point at this size
    const double margin = 22 * u, width = w - 2 * margin;
    double y = 20 * u;
    TextStyle title{kBrushFont, 26 * u, palette::lacquer};
    drawText(cr, "Tavlon 象棋研习", w / 2, y + 14 * u, title);
    y += 44 * u;
    struct Section {
        const char* heading;
        const char* body;
    };
    static constexpr Section kSections[] = {
        {"名局打谱",
         "从首页进入棋谱库，按类别、文件夹和棋谱集逐级浏览大师对局。打开一局后可逐步前进、后退，"
         "自动播放，查看每一步的注释和变着；点“研究”可以在任意局面自己走子推演，随时还原。"},
        {"人机对弈",
         "在主菜单选择“AI辅助学习”，与内置引擎下一盘完整的对局。新局前可在六个水平中选择："
         "菜鸟、新手、入门、业余、专业、大师。走错了可以悔棋，每次退回您和电脑各一步。"},
        {"残局闯关",
         "“残局过关”收录六套经典残局。每一关给出一个局面，红方先走；赢下对局即为过关，"
         "标明可和的关卡求和也算成功。已过的关卡会在列表中打勾。"},
        {"走子规则",
         "帅（将）在九宫内直走一步，双方帅将不能照面；仕（士）在九宫内斜走一步；相（象）走田字，"
         "不能过河，田心有子不能走；傌（马）走日字，蹩马腿不能走；俥（车）直走不限步数；"
         "炮（砲）走法同车，吃子须隔一子；兵（卒）过河前只能向前，过河后可左右走一步。"},
        {"小提示",
         "棋盘上方的“注”表示本步有注释，“变”表示本步有变着；在“更多”中可以翻转棋盘、"
         "开关音效、标记喜欢的对局。"},
    };
    TextStyle heading{kSansFont, 15 * u, palette::jadeDark};
    heading.bold = true;
    TextStyle body{kSansFont, 11.5 * u, palette::ink};
    for (const Section& s : kSections) {
        drawText(cr, s.heading, margin, y + 9 * u, heading, true);
        cairo_move_to(cr, margin, y + 22 * u);
        cairo_line_to(cr, margin + width, y + 22 * u);
        setColor(cr, palette::goldDark, 0.6);
        cairo_set_line_width(cr, 1.2 * u);
        cairo_stroke(cr);
        y += 30 * u;
        y += drawParagraph(cr, s.body, margin, y, width, body, 1.5) + 22 * u;
    }
}

}  // namespace assetgen
