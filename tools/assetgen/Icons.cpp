/*
 * Draws small symbols by name as cairo paths around a centre point, in whatever source colour the
 * caller has set. The icon function first sets the pen, then walks a chain of names and strokes or
 * fills the matching shape; the curved arrows get their tips from arrowHead. Offsets are multiples
 * of half the icon size, so shapes scale as a whole. A name outside the chain draws nothing, and
 * the pen settings stay on the context afterwards.
 */
#include "tools/assetgen/Icons.h"

#include <cmath>

namespace assetgen {

// Builds a triangle pointing along +x and turns it about (x, y): angle 0 points right and, as y
// grows downwards, a positive angle turns it clockwise. Save and restore undo the move and turn
// but don't set aside a path, so callers must stroke theirs first or it would be filled too.
void arrowHead(cairo_t* cr, double x, double y, double size, double angle) {
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_rotate(cr, angle);
    cairo_move_to(cr, size * 0.5, 0);
    cairo_line_to(cr, -size * 0.4, -size * 0.5);
    cairo_line_to(cr, -size * 0.4, size * 0.5);
    cairo_close_path(cr);
    cairo_fill(cr);
    cairo_restore(cr);
}

void icon(cairo_t* cr, const std::string& name, double cx, double cy, double s) {
    // The pen is a tenth of the icon size: 4 pixels for a size of 40.
    const double lw = s * 0.1;
    cairo_set_line_width(cr, lw);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    const double h = s / 2;
    if (name == "home") {
        cairo_move_to(cr, cx - h, cy);
        cairo_line_to(cr, cx, cy - h * 0.9);
        cairo_line_to(cr, cx + h, cy);
        // A second move starts the walls as their own piece, so no line joins them to the end of
        // the roof.
        cairo_move_to(cr, cx - h * 0.7, cy - h * 0.15);
        cairo_line_to(cr, cx - h * 0.7, cy + h * 0.8);
        cairo_line_to(cr, cx + h * 0.7, cy + h * 0.8);
        cairo_line_to(cr, cx + h * 0.7, cy - h * 0.15);
        cairo_stroke(cr);
        // The door reaches from 0.25h to 0.8h below the centre, ending on the floor line.
        cairo_rectangle(cr, cx - h * 0.2, cy + h * 0.25, h * 0.4, h * 0.55);
        cairo_fill(cr);
    } else if (name == "share") {
        // The left point stands in the middle of the list, so a single polyline makes both links.
        const double pts[3][2] = {
            {cx + h * 0.6, cy - h * 0.6}, {cx - h * 0.6, cy}, {cx + h * 0.6, cy + h * 0.6}};
        cairo_move_to(cr, pts[0][0], pts[0][1]);
        cairo_line_to(cr, pts[1][0], pts[1][1]);
        cairo_line_to(cr, pts[2][0], pts[2][1]);
        cairo_stroke(cr);
        for (const auto& p : pts) {
            circle(cr, p[0], p[1], h * 0.25);
            cairo_fill(cr);
        }
    } else if (name == "star") {
        for (int i = 0; i < 10; ++i) {
            // Ten corners 36 degrees apart start at the top and alternate between radius h and
            // 0.42h; the second lies at -54 degrees on the inner circle.
            const double a = -M_PI / 2 + i * M_PI / 5;
            const double r = i % 2 ? h * 0.42 : h;
            i == 0 ? cairo_move_to(cr, cx + r * std::cos(a), cy + r * std::sin(a))
                   : cairo_line_to(cr, cx + r * std::cos(a), cy + r * std::sin(a));
        }
        cairo_close_path(cr);
        cairo_fill(cr);
    } else if (name == "book") {
        // One outline goes round the left page to the foot of the spine, then round the right page
        // back to the top; the last line draws the spine itself.
        cairo_move_to(cr, cx, cy - h * 0.6);
        cairo_curve_to(cr, cx - h * 0.4, cy - h * 0.9, cx - h * 0.8, cy - h * 0.8, cx - h,
                       cy - h * 0.6);
        cairo_line_to(cr, cx - h, cy + h * 0.8);
        cairo_curve_to(cr, cx - h * 0.6, cy + h * 0.6, cx - h * 0.3, cy + h * 0.6, cx,
                       cy + h * 0.85);
        cairo_curve_to(cr, cx + h * 0.3, cy + h * 0.6, cx + h * 0.6, cy + h * 0.6, cx + h,
                       cy + h * 0.8);
        cairo_line_to(cr, cx + h, cy - h * 0.6);
        cairo_curve_to(cr, cx + h * 0.8, cy - h * 0.8, cx + h * 0.4, cy - h * 0.9, cx,
                       cy - h * 0.6);
        cairo_line_to(cr, cx, cy + h * 0.85);
        cairo_stroke(cr);
    } else if (name == "user") {
        circle(cr, cx, cy - h * 0.35, h * 0.38);
        cairo_fill(cr);
        cairo_move_to(cr, cx - h * 0.8, cy + h * 0.9);
        // The shoulders peak at (0.9 + 3 * 0.05 + 3 * 0.05 + 0.9) / 8 = 0.2625h below the centre.
        // The head ends at 0.03h, so a gap stays between them.
        cairo_curve_to(cr, cx - h * 0.8, cy + h * 0.05, cx + h * 0.8, cy + h * 0.05, cx + h * 0.8,
                       cy + h * 0.9);
        cairo_close_path(cr);
        cairo_fill(cr);
    } else if (name == "play") {
        cairo_move_to(cr, cx - h * 0.5, cy - h * 0.7);
        cairo_line_to(cr, cx + h * 0.7, cy);
        cairo_line_to(cr, cx - h * 0.5, cy + h * 0.7);
        cairo_close_path(cr);
        cairo_fill(cr);
    } else if (name == "prev" || name == "next") {
        // The sign mirrors one drawing left to right. For "next" the tip is at 0.4h and the bar
        // beyond it at 0.7h.
        const double d = name == "next" ? 1 : -1;
        cairo_move_to(cr, cx - d * h * 0.3, cy - h * 0.7);
        cairo_line_to(cr, cx + d * h * 0.4, cy);
        cairo_line_to(cr, cx - d * h * 0.3, cy + h * 0.7);
        cairo_stroke(cr);
        cairo_move_to(cr, cx + d * h * 0.7, cy - h * 0.7);
        cairo_line_to(cr, cx + d * h * 0.7, cy + h * 0.7);
        cairo_stroke(cr);
    } else if (name == "up" || name == "down") {
        // The same trick turned upright: +1 puts the tip below the centre, as y grows downwards.
        const double d = name == "down" ? 1 : -1;
        cairo_move_to(cr, cx - h * 0.7, cy - d * h * 0.3);
        cairo_line_to(cr, cx, cy + d * h * 0.4);
        cairo_line_to(cr, cx + h * 0.7, cy - d * h * 0.3);
        cairo_stroke(cr);
    } else if (name == "search") {
        circle(cr, cx - h * 0.15, cy - h * 0.15, h * 0.5);
        cairo_stroke(cr);
        // On the diagonal the lens edge lies at -0.15h + 0.5h * 0.707, about 0.20h, so a handle
        // starting at 0.22h touches the ring without entering it.
        cairo_move_to(cr, cx + h * 0.22, cy + h * 0.22);
        cairo_line_to(cr, cx + h * 0.75, cy + h * 0.75);
        cairo_stroke(cr);
    } else if (name == "restore" || name == "undo" || name == "retry" || name == "return") {
        const bool full = name == "retry";
        // cairo_arc runs clockwise on screen here. "retry" sweeps 306 degrees, from -72 to 234;
        // the others sweep 270, from -162 to 108.
        cairo_arc(cr, cx, cy, h * 0.65, full ? -M_PI * 0.4 : -M_PI * 0.9,
                  full ? M_PI * 1.3 : M_PI * 0.6);
        cairo_stroke(cr);
        // The tip sits at the end of the arc for "retry" and points onwards, a quarter turn past
        // the radius. For the others it sits at the start and points backwards, so those arrows
        // read as anticlockwise.
        const double a = full ? M_PI * 1.3 : -M_PI * 0.9;
        arrowHead(cr, cx + h * 0.65 * std::cos(a), cy + h * 0.65 * std::sin(a), h * 0.6,
                  full ? a + M_PI / 2 : a - M_PI / 2);
        // A short dash inside the arc is what sets "restore" apart; "undo" and "return" share one
        // picture.
        if (name == "restore") {
            cairo_move_to(cr, cx - h * 0.2, cy);
            cairo_line_to(cr, cx + h * 0.25, cy);
            cairo_stroke(cr);
        }
    } else if (name == "stop") {
        roundedRect(cr, cx - h * 0.55, cy - h * 0.55, h * 1.1, h * 1.1, h * 0.15);
        cairo_fill(cr);
    } else if (name == "close") {
        cairo_move_to(cr, cx - h * 0.5, cy - h * 0.5);
        cairo_line_to(cr, cx + h * 0.5, cy + h * 0.5);
        cairo_move_to(cr, cx + h * 0.5, cy - h * 0.5);
        cairo_line_to(cr, cx - h * 0.5, cy + h * 0.5);
        cairo_stroke(cr);
    } else if (name == "back") {
        cairo_move_to(cr, cx + h * 0.25, cy - h * 0.6);
        cairo_line_to(cr, cx - h * 0.35, cy);
        cairo_line_to(cr, cx + h * 0.25, cy + h * 0.6);
        cairo_stroke(cr);
    } else if (name == "check") {
        cairo_move_to(cr, cx - h * 0.6, cy);
        cairo_line_to(cr, cx - h * 0.15, cy + h * 0.45);
        cairo_line_to(cr, cx + h * 0.65, cy - h * 0.5);
        cairo_stroke(cr);
    } else if (name == "sound" || name == "mute") {
        cairo_move_to(cr, cx - h * 0.8, cy - h * 0.3);
        cairo_line_to(cr, cx - h * 0.4, cy - h * 0.3);
        cairo_line_to(cr, cx, cy - h * 0.7);
        cairo_line_to(cr, cx, cy + h * 0.7);
        cairo_line_to(cr, cx - h * 0.4, cy + h * 0.3);
        cairo_line_to(cr, cx - h * 0.8, cy + h * 0.3);
        cairo_close_path(cr);
        cairo_fill(cr);
        if (name == "sound") {
            // Each wave is stroked on its own, since cairo_arc would otherwise draw a line from
            // the end of the first wave to the start of the second.
            for (const double r : {0.45, 0.8}) {
                cairo_arc(cr, cx, cy, h * r, -M_PI / 4, M_PI / 4);
                cairo_stroke(cr);
            }
        } else {
            cairo_move_to(cr, cx + h * 0.3, cy - h * 0.35);
            cairo_line_to(cr, cx + h * 0.9, cy + h * 0.35);
            cairo_move_to(cr, cx + h * 0.9, cy - h * 0.35);
            cairo_line_to(cr, cx + h * 0.3, cy + h * 0.35);
            cairo_stroke(cr);
        }
    } else if (name == "flip") {
        // Two arcs of 144 degrees leave gaps of 36 degrees at the left and right. Each head sits
        // at the end of its arc and points along it: 162 + 90 = 252 degrees, which is 1.4 pi.
        cairo_arc(cr, cx, cy, h * 0.6, M_PI * 0.1, M_PI * 0.9);
        cairo_stroke(cr);
        arrowHead(cr, cx + h * 0.6 * std::cos(M_PI * 0.9), cy + h * 0.6 * std::sin(M_PI * 0.9),
                  h * 0.5, M_PI * 1.4);
        cairo_arc(cr, cx, cy, h * 0.6, M_PI * 1.1, M_PI * 1.9);
        cairo_stroke(cr);
        arrowHead(cr, cx + h * 0.6 * std::cos(M_PI * 1.9), cy + h * 0.6 * std::sin(M_PI * 1.9),
                  h * 0.5, M_PI * 0.4);
    } else if (name == "mark" || name == "marked" || name == "feather") {
        cairo_move_to(cr, cx - h * 0.5, cy - h * 0.8);
        cairo_line_to(cr, cx + h * 0.5, cy - h * 0.8);
        cairo_line_to(cr, cx + h * 0.5, cy + h * 0.8);
        cairo_line_to(cr, cx, cy + h * 0.4);
        cairo_line_to(cr, cx - h * 0.5, cy + h * 0.8);
        cairo_close_path(cr);
        // Only "mark" is an outline; "marked" and "feather" give the same filled ribbon.
        name == "mark" ? cairo_stroke(cr) : cairo_fill(cr);
    } else if (name == "start" || name == "end") {
        const double d = name == "end" ? 1 : -1;
        // The second chevron is the first one moved by 0.55h, so for "end" the tips fall at 0 and
        // 0.55h, short of the bar at 0.8h.
        for (const double off : {0.0, 0.55}) {
            cairo_move_to(cr, cx - d * h * (0.6 - off), cy - h * 0.6);
            cairo_line_to(cr, cx + d * h * off, cy);
            cairo_line_to(cr, cx - d * h * (0.6 - off), cy + h * 0.6);
            cairo_stroke(cr);
        }
        cairo_move_to(cr, cx + d * h * 0.8, cy - h * 0.6);
        cairo_line_to(cr, cx + d * h * 0.8, cy + h * 0.6);
        cairo_stroke(cr);
    } else if (name == "analysis" || name == "analysing") {
        // an evaluation gauge: three rising bars, filled while the engine is at work
        for (int i = 0; i < 3; ++i) {
            // The bar tops lie at 0.25h, -0.3h and -0.85h from the centre, and the height is
            // worked out so that all three stand on the same foot at 0.8h.
            const double top = cy + h * (0.8 - 0.55 * (i + 1));
            cairo_rectangle(cr, cx - h * 0.85 + i * h * 0.6, top, h * 0.45, cy + h * 0.8 - top);
        }
        name == "analysing" ? cairo_fill(cr) : cairo_stroke(cr);
    } else if (name == "bulb") {
        // a light bulb: the engine's idea for the user's move
        cairo_arc(cr, cx, cy - h * 0.2, h * 0.55, M_PI * 0.8, M_PI * 2.2);
        // The arc leaves the glass open at the bottom; these two lines narrow it to the neck, and
        // closing the path draws the left side to match.
        cairo_line_to(cr, cx + h * 0.22, cy + h * 0.5);
        cairo_line_to(cr, cx - h * 0.22, cy + h * 0.5);
        cairo_close_path(cr);
        cairo_stroke(cr);
        cairo_move_to(cr, cx - h * 0.2, cy + h * 0.78);
        cairo_line_to(cr, cx + h * 0.2, cy + h * 0.78);
        cairo_stroke(cr);
    } else if (name == "tree" || name == "treeopen") {
        // the opening tree: one stem that branches into the moves played from it
        const double root[2] = {cx - h * 0.75, cy};
        for (const double dy : {-0.7, 0.0, 0.7}) {
            // Stroking clears the path, so every branch starts from the root again. With dy = 0
            // all the curve's points share one height, and the middle branch is straight.
            cairo_move_to(cr, root[0], root[1]);
            cairo_curve_to(cr, cx - h * 0.1, cy, cx - h * 0.1, cy + dy * h, cx + h * 0.55,
                           cy + dy * h);
            cairo_stroke(cr);
            // The disc's left edge is at 0.5h and the branch ends at 0.55h, so the two meet
            // without a gap.
            circle(cr, cx + h * 0.7, cy + dy * h, h * 0.2);
            name == "treeopen" ? cairo_fill(cr) : cairo_stroke(cr);
        }
        // Drawn last, the root disc covers the spot where the three branches start.
        circle(cr, root[0], root[1], h * 0.2);
        cairo_fill(cr);
    }
}

}  // namespace assetgen
