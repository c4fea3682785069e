// assetpreview: renders what the generated assets look like, through SDL like the app.
//   assetpreview --assets DIR --table assets.tsv --out DIR
// writes contact-<group>.png (every file, every sheet's frames, with names) and board.png
// (the start position on the board in the three piece styles).
#include "tools/assetgen/AssetTable.h"
#include "tools/assetgen/Draw.h"
#include "tools/assetgen/Sheet.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

struct SurfaceDeleter {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using Surface = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

Surface newCanvas(int w, int h, Uint32 rgb) {
    Surface s(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888));
    SDL_FillRect(s.get(), nullptr,
                 SDL_MapRGB(s->format, (rgb >> 16) & 0xff, (rgb >> 8) & 0xff, rgb & 0xff));
    return s;
}

// Blits src (or its part) scaled to fit dst, centred in box; alpha-blended.
void drawInto(SDL_Surface* dst, SDL_Surface* src, const SDL_Rect* part, SDL_Rect box, bool fit) {
    const int sw = part ? part->w : src->w, sh = part ? part->h : src->h;
    double scale = fit ? std::min(1.0, std::min(double(box.w) / sw, double(box.h) / sh)) : 1.0;
    if (!fit) {
        scale = double(box.w) / sw;
    }
    SDL_Rect out{box.x + (box.w - int(sw * scale)) / 2, box.y + (box.h - int(sh * scale)) / 2,
                 int(sw * scale), int(sh * scale)};
    SDL_SetSurfaceBlendMode(src, SDL_BLENDMODE_BLEND);
    SDL_BlitScaled(src, part, dst, &out);
}

void label(SDL_Surface* dst, TTF_Font* font, const std::string& text, int x, int y) {
    if (font == nullptr) {
        return;
    }
    Surface s(TTF_RenderUTF8_Blended(font, text.c_str(), SDL_Color{40, 30, 20, 255}));
    if (s) {
        SDL_Rect at{x, y, s->w, s->h};
        SDL_BlitSurface(s.get(), nullptr, dst, &at);
    }
}

struct Item {
    std::string name;
    SDL_Surface* picture;
    SDL_Rect part;
    bool whole;
};

bool contactSheet(const std::string& path, const std::vector<Item>& items, TTF_Font* font) {
    const int cell = 260, columns = 6;
    const int rows = int((items.size() + columns - 1) / columns);
    Surface sheet = newCanvas(columns * cell, std::max(1, rows) * (cell + 24), 0xB8B0A0);
    for (std::size_t i = 0; i < items.size(); ++i) {
        const int x = int(i % columns) * cell, y = int(i / columns) * (cell + 24);
        SDL_Rect box{x + 8, y + 8, cell - 16, cell - 16};
        SDL_FillRect(sheet.get(), &box, SDL_MapRGB(sheet->format, 0x9A, 0x93, 0x86));
        drawInto(sheet.get(), items[i].picture, items[i].whole ? nullptr : &items[i].part, box,
                 true);
        label(sheet.get(), font, items[i].name, x + 8, y + cell - 4);
    }
    return IMG_SavePNG(sheet.get(), path.c_str()) == 0;
}

// The start position in one piece style, placed as the engine games place pieces.
void startPosition(SDL_Surface* dst, SDL_Surface* board, SDL_Surface* numbers, SDL_Surface* pieces,
                   SDL_Rect pieceSheet, SDL_Rect box) {
    drawInto(dst, board, nullptr, box, false);
    drawInto(dst, numbers, nullptr, box, false);
    static const char* kStart[10] = {"rnbakabnr", ".........", ".c.....c.", "p.p.p.p.p",
                                     ".........", ".........", "P.P.P.P.P", ".C.....C.",
                                     ".........", "RNBAKABNR"};
    const std::string kinds = "rnbakcp";
    const double cell = pieceSheet.w / 7.0;
    const double shown = box.w / 9.0 * (70.0 / 76.8) * 1.25;  // cell of 70 px drawn 1.25x
    for (int r = 0; r < 10; ++r) {
        for (int c = 0; c < 9; ++c) {
            const char p = kStart[r][c];
            if (p == '.') {
                continue;
            }
            const bool red = p >= 'A' && p <= 'Z';
            const int kind = int(kinds.find(char(red ? p - 'A' + 'a' : p)));
            SDL_Rect part{pieceSheet.x + int(kind * cell), pieceSheet.y + int((red ? 1 : 0) * cell),
                          int(cell), int(cell)};
            // Part 7.1's placement, measured from the board's lower-left corner
            const double x = box.x + (0.6 + 1.1 * c) * box.w / 10.0;
            const double y = box.y + box.h - box.h * (10 - r) / 11.0;
            SDL_Rect at{int(x - shown / 2), int(y - shown / 2), int(shown), int(shown)};
            drawInto(dst, pieces, &part, at, false);
        }
    }
}

// A scene mock-up: pictures placed in design points as the scenes place them, drawn at
// pxPerPoint pixels per point on a frame of the given size (y grows upwards, like the app).
class Mock {
  public:
    Mock(int w, int h, double pxPerPoint)
        : shot_(newCanvas(w, h, 0x000000)), px_(pxPerPoint), h_(h) {}
    // Draws picture (or its part) centred at (x, y) points, scaled like a node of scale s.
    void put(SDL_Surface* src, const SDL_Rect* part, double x, double y, double s, double ax = 0.5,
             double ay = 0.5) {
        if (src == nullptr) {
            return;
        }
        const double wPts = (part ? part->w : src->w) / kContentScale,
                     hPts = (part ? part->h : src->h) / kContentScale;
        const double w = wPts * s * px_, h = hPts * s * px_;
        SDL_Rect at{int(x * px_ - ax * w), int(h_ - (y * px_ + (1 - ay) * h)), int(w), int(h)};
        SDL_SetSurfaceBlendMode(src, SDL_BLENDMODE_BLEND);
        SDL_BlitScaled(src, part, shot_.get(), &at);
    }
    bool save(const std::string& path) { return IMG_SavePNG(shot_.get(), path.c_str()) == 0; }

    static constexpr double kContentScale = 2048.0 / 480.0;

  private:
    Surface shot_;
    double px_;
    int h_;
};

}  // namespace

int main(int argc, char** argv) {
    std::string assets, table, out;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string flag = argv[i];
        (flag == "--assets" ? assets : flag == "--table" ? table : out) = argv[i + 1];
    }
    if (assets.empty() || table.empty() || out.empty()) {
        std::fprintf(stderr, "usage: assetpreview --assets DIR --table assets.tsv --out DIR\n");
        return 2;
    }
    const auto text = assetgen::readTextFile(table);
    const auto parsed = assetgen::parseAssetTable(text.value_or(""));
    if (!text || !parsed.ok()) {
        std::fprintf(stderr, "assetpreview: cannot read the table %s\n", table.c_str());
        return 1;
    }
    if (TTF_Init() != 0 || IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG) == 0) {
        std::fprintf(stderr, "assetpreview: SDL_image/SDL_ttf: %s\n", SDL_GetError());
        return 1;
    }
    TTF_Font* font = TTF_OpenFont((assets + "/fonts/fzc.ttf").c_str(), 15);
    std::map<std::string, Surface> files;
    std::map<std::string, assetgen::SheetInfo> sheets;
    std::map<std::string, std::vector<Item>> groups;
    int failures = 0;
    for (const assetgen::Asset& a : parsed.rows) {
        if (a.isSheet()) {
            const auto info = assetgen::readSheetPlist(assets + "/" + a.name);
            Surface tex(info ? IMG_Load((assets + "/plist/" + info->textureFileName).c_str())
                             : nullptr);
            if (!tex) {
                std::fprintf(stderr, "assetpreview: cannot load %s\n", a.name.c_str());
                ++failures;
                continue;
            }
            sheets[a.sheetName()] = *info;
            files[a.sheetName()] = std::move(tex);
        } else if (!a.isFrame() && a.width > 0) {
            Surface s(IMG_Load((assets + "/" + a.name).c_str()));
            if (!s) {
                std::fprintf(stderr, "assetpreview: cannot load %s: %s\n", a.name.c_str(),
                             IMG_GetError());
                ++failures;
                continue;
            }
            groups["files"].push_back({a.name, s.get(), {}, true});
            files[a.name] = std::move(s);
        }
    }
    for (const assetgen::Asset& a : parsed.rows) {
        for (const std::string& sheet : a.sheets) {
            const auto info = sheets.find(sheet);
            const auto frame = info != sheets.end() ? info->second.frames.find(a.name)
                                                    : decltype(info->second.frames.end())();
            if (info == sheets.end() || frame == info->second.frames.end()) {
                std::fprintf(stderr, "assetpreview: frame %s missing from %s\n", a.name.c_str(),
                             sheet.c_str());
                ++failures;
                continue;
            }
            const assetgen::Rect r = frame->second;
            groups[sheet].push_back({a.name, files[sheet].get(), {r.x, r.y, r.w, r.h}, false});
        }
    }
    for (const auto& [group, items] : groups) {
        if (!contactSheet(out + "/contact-" + group + ".png", items, font)) {
            ++failures;
        }
    }
    // three boards side by side, one per piece style
    SDL_Surface* board = files.count("res/board.png") ? files["res/board.png"].get() : nullptr;
    SDL_Surface* numbers =
        files.count("res/boardNum2.png") ? files["res/boardNum2.png"].get() : nullptr;
    if (board != nullptr && numbers != nullptr) {
        const int bw = 346, bh = 442, gap = 16;
        Surface shot = newCanvas(3 * bw + 4 * gap, bh + 2 * gap, 0x2E4B3B);
        for (int style = 1; style <= 3; ++style) {
            const std::string sheet = "Chess-" + std::to_string(style);
            const std::string frame = "chessStyle" + std::to_string(style) + ".png";
            SDL_Surface* pieces =
                files.count("res/chess.png") ? files["res/chess.png"].get() : nullptr;
            SDL_Rect part{0, 0, pieces ? pieces->w : 0, pieces ? pieces->h : 0};
            if (style > 1 && sheets.count(sheet) && sheets[sheet].frames.count(frame)) {
                const assetgen::Rect r = sheets[sheet].frames[frame];
                pieces = files[sheet].get();
                part = {r.x, r.y, r.w, r.h};
            }
            if (pieces != nullptr) {
                startPosition(shot.get(), board, numbers, pieces, part,
                              {gap + (style - 1) * (bw + gap), gap, bw, bh});
            }
        }
        if (IMG_SavePNG(shot.get(), (out + "/board.png").c_str()) != 0) {
            ++failures;
        }
    }
    // The engine game screen as the scene lays it out, at the design size and at the large
    // resource size, to judge legibility at both ends.
    const auto frameOf = [&](const std::string& name, SDL_Rect& part) -> SDL_Surface* {
        for (const auto& [sheet, info] : sheets) {
            const auto it = info.frames.find(name);
            if (it != info.frames.end()) {
                part = {it->second.x, it->second.y, it->second.w, it->second.h};
                return files[sheet].get();
            }
        }
        return nullptr;
    };
    for (const auto& [fw, fh] : {std::pair{320, 480}, std::pair{1536, 2048}}) {
        const double px = std::max(fw / 320.0, fh / 480.0);  // cover the frame, crop the rest
        const double vw = fw / px, vh = fh / px, cx = vw / 2, cy = vh / 2;
        SDL_Surface* bg =
            files.count("background/bkGame.jpg") ? files["background/bkGame.jpg"].get() : nullptr;
        if (bg == nullptr || board == nullptr) {
            break;
        }
        const double bwPts = bg->w / Mock::kContentScale, s = vw / bwPts;
        const double ph = board->h / Mock::kContentScale, pw = board->w / Mock::kContentScale;
        Mock mock(fw, fh, px);
        SDL_Rect part{};
        mock.put(files["background/bigbackground.png"].get(), nullptr, cx, cy, s);
        mock.put(bg, nullptr, cx, cy, s);
        mock.put(board, nullptr, cx, cy, s);
        mock.put(numbers, nullptr, cx, cy, s);
        const double bw = bwPts;
        const struct {
            const char* name;
            double dx, dy;
        } buttons[] = {
            {"btnback.png", -0.4 * bw, 0.66 * ph},   {"btnMarshal.png", -0.36 * bw, -0.62 * ph},
            {"btnNew.png", -0.18 * bw, -0.62 * ph},  {"btnRetract.png", 0, -0.62 * ph},
            {"btnSound.png", 0.18 * bw, -0.62 * ph}, {"btnExit.png", 0.36 * bw, -0.62 * ph}};
        for (const auto& b : buttons) {
            SDL_Surface* src = frameOf(b.name, part);
            mock.put(src, &part, cx + b.dx * s, cy + b.dy * s, s);
        }
        SDL_Surface* pieces = files.count("res/chess.png") ? files["res/chess.png"].get() : nullptr;
        static const char* kStart[10] = {"rnbakabnr", ".........", ".c.....c.", "p.p.p.p.p",
                                         ".........", ".........", "P.P.P.P.P", ".C.....C.",
                                         ".........", "RNBAKABNR"};
        const std::string kinds = "rnbakcp";
        const double W = pw * s, H = ph * s, left = cx - W / 2, bottom = cy - H / 2;
        for (int r = 0; r < 10 && pieces != nullptr; ++r) {
            for (int c = 0; c < 9; ++c) {
                const char p = kStart[r][c];
                if (p == '.') {
                    continue;
                }
                const bool red = p >= 'A' && p <= 'Z';
                const int kind = int(kinds.find(char(red ? p - 'A' + 'a' : p)));
                SDL_Rect cell{kind * 70, red ? 70 : 0, 70, 70};
                mock.put(pieces, &cell, left + (0.6 + 1.1 * c) * W / 10, bottom + H * (10 - r) / 11,
                         1.25 * s);
            }
        }
        SDL_Surface* thinking = frameOf("thinking.png", part);
        mock.put(thinking, &part, cx, cy + 0.8 * ph * s, s);
        if (!mock.save(out + "/game-" + std::to_string(fw) + "x" + std::to_string(fh) + ".png")) {
            ++failures;
        }
    }
    if (font != nullptr) {
        TTF_CloseFont(font);
    }
    files.clear();
    IMG_Quit();
    TTF_Quit();
    std::printf("assetpreview: %zu groups written to %s, %d failures\n", groups.size(), out.c_str(),
                failures);
    return failures == 0 ? 0 : 1;
}
