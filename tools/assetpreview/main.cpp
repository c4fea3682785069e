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
#include <cmath>
#include <cstdio>
#include <cstdlib>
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
    const double shown = box.w / 9.0 * (16.408813 / 18.0) * 1.25;  // a cell drawn 1.25x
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
    // A label of the given point size and colour centred at (x, y) points.
    void text(const std::string& fontFile, const std::string& utf8, double x, double y,
              double points, SDL_Color color) {
        TTF_Font* font = TTF_OpenFont(fontFile.c_str(), std::max(6, int(points * px_)));
        if (font == nullptr) {
            return;
        }
        Surface s(TTF_RenderUTF8_Blended(font, utf8.c_str(), color));
        TTF_CloseFont(font);
        if (s) {
            SDL_Rect at{int(x * px_ - s->w / 2.0), int(h_ - y * px_ - s->h / 2.0), s->w, s->h};
            SDL_BlitSurface(s.get(), nullptr, shot_.get(), &at);
        }
    }
    bool save(const std::string& path) { return IMG_SavePNG(shot_.get(), path.c_str()) == 0; }

    // pixels per point of the set being previewed
    static inline double kContentScale = 2048.0 / 480.0;

  private:
    Surface shot_;
    double px_;
    int h_;
};

}  // namespace

int main(int argc, char** argv) {
    std::string assets, table, out, fontFile;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string flag = argv[i];
        if (flag == "--content-scale") {
            Mock::kContentScale = std::atof(argv[i + 1]);
            continue;
        }
        (flag == "--assets"  ? assets
         : flag == "--table" ? table
         : flag == "--font"  ? fontFile
                             : out) = argv[i + 1];
    }
    if (fontFile.empty()) {
        fontFile = assets + "/fonts/fzc.ttf";
    }
    if (assets.empty() || table.empty() || out.empty()) {
        std::fprintf(stderr,
                     "usage: assetpreview --assets DIR --table assets.tsv --out DIR "
                     "[--content-scale F] [--font TTF]\n");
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
    TTF_Font* font = TTF_OpenFont(fontFile.c_str(), 15);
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
                const double cw = pieces->w / 7.0;
                SDL_Rect cell{int(kind * cw), red ? int(cw) : 0, int(cw), int(cw)};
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
    // The login scene with its first-run notice, and the main menu with its exit dialog.
    for (const auto& [fw, fh] : {std::pair{320, 480}, std::pair{1080, 1920}}) {
        const double px = std::max(fw / 320.0, fh / 480.0);
        const double vw = fw / px, vh = fh / px, cx = vw / 2, cy = vh / 2;
        SDL_Rect part{};
        const auto pts = [](SDL_Surface* surface, const SDL_Rect& r, bool whole, bool width) {
            return (whole ? (width ? surface->w : surface->h) : (width ? r.w : r.h)) /
                   Mock::kContentScale;
        };
        SDL_Surface* login =
            files.count("background/bgLogin.jpg") ? files["background/bgLogin.jpg"].get() : nullptr;
        SDL_Surface* menu = files.count("background/mainMenu.png")
                                ? files["background/mainMenu.png"].get()
                                : nullptr;
        if (login == nullptr || menu == nullptr) {
            break;
        }
        {
            const double s = vw / pts(login, part, true, true), bgH = pts(login, part, true, false);
            Mock mock(fw, fh, px);
            mock.put(files["background/bigbackground.png"].get(), nullptr, cx, cy, s);
            mock.put(login, nullptr, cx, cy, s);
            const auto at = [&](const char* name, double x, double y) {
                SDL_Surface* src = frameOf(name, part);
                mock.put(src, &part, x, y, s);
            };
            at("logoImg.png", cx, cy + bgH * s * 0.25);
            at("logoFont.png", cx, cy + bgH * s * 0.01);
            at("loginWX.png", cx, cy - bgH * s * 0.12);
            SDL_Surface* agree = frameOf("agree_bg.png", part);
            const double aW = agree ? part.w / Mock::kContentScale : 0, ay = cy - bgH * s * 0.27;
            at("agree_bg.png", cx, ay);
            at("agree_yes.png", cx - aW * s * 0.46, ay);
            at("agree_btna.png", cx + aW * s * 0.09, ay);
            at("agree_btnb.png", cx + aW * s * 0.38, ay);
            mock.save(out + "/login-" + std::to_string(fw) + "x" + std::to_string(fh) + ".png");
            const double L = vw, M = vh;
            at("popupbg.png", cx, cy);
            at("popuptext.png", cx, cy);
            at("popupAgreeYes.png", cx, cy - M * s * 0.16);
            at("popupAgreeNo.png", cx, cy - M * s * 0.2);
            at("popupClose.png", cx + L * s * 0.2, cy + M * s * 0.22);
            at("popupAgreement.png", cx + L * s * 0.035, cy - M * s * 0.12);
            at("popupPolicy.png", cx - L * s * 0.07, cy - M * s * 0.12);
            mock.save(out + "/notice-" + std::to_string(fw) + "x" + std::to_string(fh) + ".png");
        }
        {
            const double s = vw / pts(menu, part, true, true), bgH = pts(menu, part, true, false);
            Mock mock(fw, fh, px);
            mock.put(files["background/bigbackground.png"].get(), nullptr, cx, cy, s);
            mock.put(menu, nullptr, cx, cy, s);
            SDL_Surface* title = frameOf("mainTitle.png", part);
            mock.put(title, &part, cx, cy + bgH * 0.28 * s, s);
            const std::pair<const char*, double> buttons[] = {{"中国象棋棋谱", 0.12},
                                                              {"AI辅助学习", -0.02},
                                                              {"残局过关", -0.16},
                                                              {"退出应用", -0.30}};
            for (const auto& [caption, f] : buttons) {
                SDL_Surface* b = frameOf("menuBtnBg.png", part);
                mock.put(b, &part, cx, cy + s * bgH * f, s);
                mock.text(fontFile, caption, cx, cy + s * bgH * f, 11 * s,
                          SDL_Color{255, 243, 91, 255});
            }
            mock.save(out + "/menu-" + std::to_string(fw) + "x" + std::to_string(fh) + ".png");
            SDL_Surface* dlg = frameOf("dlgBg.png", part);
            const double dW = part.w / Mock::kContentScale, dH = part.h / Mock::kContentScale;
            mock.put(dlg, &part, cx, cy, s);
            SDL_Surface* ttl = frameOf("dlgTtl0.png", part);
            mock.put(ttl, &part, cx, cy + dH * s * 0.15, s);
            const std::pair<const char*, double> choices[] = {{"btnBgGreen.png", -0.2},
                                                              {"btnBgBrown.png", 0.2}};
            for (const auto& [name, f] : choices) {
                SDL_Surface* b = frameOf(name, part);
                mock.put(b, &part, cx + dW * s * f, cy - dH * s * 0.2, s);
                mock.text(fontFile, f < 0 ? "退出" : "取消", cx + dW * s * f, cy - dH * s * 0.2,
                          8 * s, SDL_Color{255, 212, 132, 255});
            }
            mock.save(out + "/menu-exit-" + std::to_string(fw) + "x" + std::to_string(fh) + ".png");
        }
    }
    // The record viewer at the start position with its move list panel open.
    for (const auto& [fw, fh] : {std::pair{320, 480}, std::pair{1080, 1920}}) {
        const double px = std::max(fw / 320.0, fh / 480.0);
        const double vw = fw / px, vh = fh / px, cx = vw / 2, cy = vh / 2;
        SDL_Rect part{};
        const auto sizeOf = [&](const char* name) {
            SDL_Surface* src = frameOf(name, part);
            if (src == nullptr && files.count(name)) {
                return std::pair{files[name]->w / Mock::kContentScale,
                                 files[name]->h / Mock::kContentScale};
            }
            return std::pair{part.w / Mock::kContentScale, part.h / Mock::kContentScale};
        };
        if (!files.count("background/bgBlack.png") || !files.count("background/bgBoard.jpg") ||
            board == nullptr) {
            break;
        }
        const double s = vw / (files["background/mainMenu.png"]->w / Mock::kContentScale);
        const auto [bgW, bgH] = sizeOf("background/bgBlack.png");
        const auto [topW, topH] = sizeOf("topBg.png");
        const auto [boardBgW, boardBgH] = sizeOf("background/bgBoard.jpg");
        const auto [navW, navH] = sizeOf("gameNavBg.png");
        const double topy = cy + bgH * s / 2, topY = topy - topH / 2 * s;
        const double boardTop = topY - topH / 2 * s, by = boardTop - 0.535 * boardBgH * s;
        const double navY = cy - bgH * s / 2;
        Mock mock(fw, fh, px);
        const auto at = [&](const char* name, double x, double y, double ax = 0.5,
                            double ay = 0.5) {
            SDL_Surface* src = frameOf(name, part);
            mock.put(src, &part, x, y, s, ax, ay);
        };
        mock.put(files["background/bigBgB.png"].get(), nullptr, cx, cy, s);
        mock.put(files["background/bgBlack.png"].get(), nullptr, cx, cy, s);
        at("topBg.png", cx, topY);
        at("backBgBtn.png", cx - 0.48 * topW * s, topY - 0.08 * topH * s, 0, 0.5);
        at("moreBtn.png", cx + 0.48 * topW * s, topY - 0.08 * topH * s, 1, 0.5);
        mock.text(fontFile, "全国象棋个人赛 第三轮", cx, topY - 0.08 * topH * s, 9 * s,
                  SDL_Color{253, 188, 37, 255});
        mock.put(files["background/bgBoard.jpg"].get(), nullptr, cx, boardTop, s, 0.5, 1);
        mock.text(fontFile, "1984年全国象棋团体赛", cx, boardTop - 0.075 * boardBgH * s, 9 * s,
                  SDL_Color{255, 241, 0, 255});
        at("tipBg.png", cx, boardTop - 0.125 * boardBgH * s);
        mock.text(fontFile, "1/20", cx - 0.05 * boardBgH * s, boardTop - 0.125 * boardBgH * s,
                  8 * s, SDL_Color{255, 241, 0, 255});
        mock.text(fontFile, "0/69", cx + 0.05 * boardBgH * s, boardTop - 0.125 * boardBgH * s,
                  8 * s, SDL_Color{255, 241, 0, 255});
        at("tipnotes.png", cx - 0.2 * boardBgH * s, boardTop - 0.125 * boardBgH * s);
        at("tipchange.png", cx + 0.2 * boardBgH * s, boardTop - 0.125 * boardBgH * s);
        mock.text(fontFile, "中炮对屏风马", cx, boardTop - 0.165 * boardBgH * s, 6 * s,
                  SDL_Color{255, 255, 255, 255});
        mock.put(board, nullptr, cx, by, s);
        mock.put(numbers, nullptr, cx, by, s);
        SDL_Surface* pieces = files.count("res/chess.png") ? files["res/chess.png"].get() : nullptr;
        static const char* kStart[10] = {"rnbakabnr", ".........", ".c.....c.", "p.p.p.p.p",
                                         ".........", ".........", "P.P.P.P.P", ".C.....C.",
                                         ".........", "RNBAKABNR"};
        const std::string kinds = "rnbakcp";
        for (int r = 0; r < 10 && pieces != nullptr; ++r) {
            for (int c = 0; c < 9; ++c) {
                const char p = kStart[r][c];
                if (p == '.') {
                    continue;
                }
                const bool red = p >= 'A' && p <= 'Z';
                const int kind = int(kinds.find(char(red ? p - 'A' + 'a' : p)));
                const double cw = pieces->w / 7.0;
                SDL_Rect cell{int(kind * cw), red ? int(cw) : 0, int(cw), int(cw)};
                const double P = 18;  // the viewer's pitch
                mock.put(pieces, &cell, cx + s * P * (c - 4), by + s * P * 4.43 - s * P * r,
                         1.25 * s);
            }
        }
        at("gameNavBg.png", cx, navY, 0.5, 0);
        mock.text(fontFile, "广东 吕钦", cx - 0.46 * navW * s + 20 * s, navY + 0.83 * navH * s,
                  6 * s, SDL_Color{255, 0, 0, 255});
        mock.text(fontFile, "火车头 郭长顺", cx - 0.1 * navW * s + 20 * s, navY + 0.83 * navH * s,
                  6 * s, SDL_Color{0, 0, 0, 255});
        mock.text(fontFile, "红胜", cx + 0.35 * navW * s + 8 * s, navY + 0.83 * navH * s, 6 * s,
                  SDL_Color{255, 255, 255, 255});
        const char* navs[5] = {"gameNavPlay.png", "gameNavPre.png", "gameNavNext.png",
                               "gameNavmOn.png", "gameNavResearch.png"};
        const double w = sizeOf("gameNavPlay.png").first * s;
        for (int k = 0; k < 5; ++k) {
            at(navs[k], cx + (k - 2) * w, navY + 0.05 * navH * s, 0.5, 0);
        }
        at("gameNavBtn.png", cx + w, navY + 0.05 * navH * s, 0.5, 0);
        at("itemPanelBg.png", cx + 0.5 * boardBgW * s, cy, 1, 0.5);
        mock.save(out + "/viewer-" + std::to_string(fw) + "x" + std::to_string(fh) + ".png");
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
