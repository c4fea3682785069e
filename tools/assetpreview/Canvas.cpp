/*
 * Draws pictures onto SDL surfaces in two coordinate systems. drawInto works in surface pixels
 * with y running down, while Mock takes points with y running up from the lower-left corner and
 * converts them in put. putFile and putFrame look a picture up by name and pass it to put, which
 * skips a null one. A Mock draws on one surface, so later pictures cover earlier ones and save
 * writes whatever has been drawn so far.
 */
#include "tools/assetpreview/Preview.h"

#include <SDL_image.h>

#include <algorithm>

namespace assetpreview {

const char* const kStartRows[10] = {"rnbakabnr", ".........", ".c.....c.", "p.p.p.p.p",
                                    ".........", ".........", "P.P.P.P.P", ".C.....C.",
                                    ".........", "RNBAKABNR"};

// Capitals take the second row of the sheet. With a cell of 100, 'K' becomes 'k', column 4, giving
// {400, 100, 100, 100}. Callers skip '.' first, since it has no column.
SDL_Rect pieceCell(char letter, double cell) {
    static const std::string kinds = "rnbakcp";  // chariot ... soldier, the sheet's column order
    const bool red = letter >= 'A' && letter <= 'Z';
    const int kind = int(kinds.find(char(red ? letter - 'A' + 'a' : letter)));
    return {int(kind * cell), red ? int(cell) : 0, int(cell), int(cell)};
}

Surface newCanvas(int w, int h, Uint32 rgb) {
    Surface s(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888));
    SDL_FillRect(s.get(), nullptr,
                 SDL_MapRGB(s->format, (rgb >> 16) & 0xff, (rgb >> 8) & 0xff, rgb & 0xff));
    return s;
}

// With fit the picture shrinks to lie inside the box but is never enlarged: 488 x 122 in a 244 x
// 244 box gets scale 0.5 and is drawn 244 x 61, 91 pixels down. Without fit only the width counts,
// so the height may pass the box.
void drawInto(SDL_Surface* dst, SDL_Surface* src, const SDL_Rect* part, SDL_Rect box, bool fit) {
    const int sw = part ? part->w : src->w, sh = part ? part->h : src->h;
    const double scale =
        fit ? std::min(1.0, std::min(double(box.w) / sw, double(box.h) / sh)) : double(box.w) / sw;
    SDL_Rect out{box.x + (box.w - int(sw * scale)) / 2, box.y + (box.h - int(sh * scale)) / 2,
                 int(sw * scale), int(sh * scale)};
    SDL_SetSurfaceBlendMode(src, SDL_BLENDMODE_BLEND);
    SDL_BlitScaled(src, part, dst, &out);
}

SDL_Surface* Library::file(const std::string& name) const {
    const auto it = files.find(name);
    return it == files.end() ? nullptr : it->second.get();
}

// The first sheet holding the name wins. part is written only when the name is found.
SDL_Surface* Library::frame(const std::string& name, SDL_Rect& part) const {
    for (const auto& [sheet, info] : sheets) {
        const auto it = info.frames.find(name);
        if (it != info.frames.end()) {
            part = {it->second.x, it->second.y, it->second.w, it->second.h};
            return file(sheet);
        }
    }
    return nullptr;
}

Mock::Mock(const Library& library, int width, int height)
    : library_(library),
      shot_(newCanvas(width, height, 0x000000)),
      width_(width),
      height_(height),
      px_(std::max(width / 320.0, height / 480.0)) {}

void Mock::put(SDL_Surface* src, const SDL_Rect* part, double x, double y, double s, double ax,
               double ay) {
    if (src == nullptr) {
        return;
    }
    const double w = library_.points(part ? part->w : src->w) * s * px_;
    const double h = library_.points(part ? part->h : src->h) * s * px_;
    // ax and ay are the fractions of the picture, from its left and bottom, that land on (x, y).
    // SDL counts rows from the top, hence the flip: in a 480 high frame at px_ 1, y 240, h 100 and
    // ay 0.5 give a top row of 190.
    SDL_Rect at{int(x * px_ - ax * w), int(height_ - (y * px_ + (1 - ay) * h)), int(w), int(h)};
    SDL_SetSurfaceBlendMode(src, SDL_BLENDMODE_BLEND);
    SDL_BlitScaled(src, part, shot_.get(), &at);
}

void Mock::putFile(const std::string& name, double x, double y, double s, double ax, double ay) {
    put(library_.file(name), nullptr, x, y, s, ax, ay);
}

void Mock::putFrame(const std::string& name, double x, double y, double s, double ax, double ay) {
    SDL_Rect part{};
    SDL_Surface* texture = library_.frame(name, part);
    put(texture, &part, x, y, s, ax, ay);
}

void Mock::text(const std::string& utf8, double x, double y, double points, SDL_Color color) {
    // The font is opened at its final pixel size, at least 6, so the text is blitted unscaled. If
    // it cannot be opened, the text is left out.
    TTF_Font* font = TTF_OpenFont(library_.fontFile.c_str(), std::max(6, int(points * px_)));
    if (font == nullptr) {
        return;
    }
    Surface s(TTF_RenderUTF8_Blended(font, utf8.c_str(), color));
    TTF_CloseFont(font);
    if (s) {
        SDL_Rect at{int(x * px_ - s->w / 2.0), int(height_ - y * px_ - s->h / 2.0), s->w, s->h};
        SDL_BlitSurface(s.get(), nullptr, shot_.get(), &at);
    }
}

bool Mock::save(const std::string& path) const {
    return IMG_SavePNG(shot_.get(), path.c_str()) == 0;
}

}  // namespace assetpreview
