// Screens laid out by the scenes' own placement rules, to judge the pictures where they are
// used: at the design size (320 x 480) and on a large frame.
#include "tools/assetpreview/Preview.h"

#include <SDL_image.h>

#include <string>

#include "app/board/BoardPicture.h"

namespace assetpreview {

namespace bp = app::boardpicture;

namespace {

constexpr SDL_Color kYellow{255, 243, 91, 255};
constexpr SDL_Color kDialogLabel{255, 212, 132, 255};
constexpr SDL_Color kTitle{253, 188, 37, 255};
constexpr SDL_Color kStrip{255, 241, 0, 255};
constexpr SDL_Color kWhite{255, 255, 255, 255};

// Becomes part of the file names, so the frame sizes do not overwrite each other's pictures.
std::string sizeName(int w, int h) {
    return std::to_string(w) + "x" + std::to_string(h);
}

// Pieces of the start position on a board whose lower-left corner is (left, bottom), W x H
// points, on the crossings of its grid, where the scenes' board geometry puts them.
void startPieces(Mock& mock, const Library& lib, double left, double bottom, double W, double H,
                 double s) {
    SDL_Surface* pieces = lib.file("res/chess.png");
    if (pieces == nullptr) {
        return;
    }
    for (int r = 0; r < 10; ++r) {
        for (int c = 0; c < 9; ++c) {
            if (kStartRows[r][c] != '.') {
                // The sheet has seven columns, so a seventh of its width is one square cell; red
                // and black are two rows of such cells.
                const SDL_Rect cell = pieceCell(kStartRows[r][c], pieces->w / 7.0);
                // The grid helpers give fractions of the board, scaled here by W and H. The height
                // is taken from the bottom because Mock's y runs up; writeBoardStyles draws in
                // surface pixels and uses rowYFromTop instead.
                mock.put(pieces, &cell, left + bp::columnX(c) * W,
                         bottom + bp::rowYFromBottom(r) * H, 1.25 * s);
            }
        }
    }
}

// Only the background and the board are required, because their sizes drive the layout. Any other
// picture that is missing is skipped by Mock, and the screen is still saved.
bool gameScreen(const Library& lib, const std::string& out, int fw, int fh) {
    SDL_Surface* bg = lib.file("background/bkGame.jpg");
    SDL_Surface* board = lib.file("res/board.png");
    if (bg == nullptr || board == nullptr) {
        return false;
    }
    Mock mock(lib, fw, fh);
    const double cx = mock.visibleWidth() / 2, cy = mock.visibleHeight() / 2;
    // s makes the background exactly as wide as the visible area: 400 points wide in a 270 point
    // view gives 0.675. Offsets measured on unscaled pictures must be multiplied by s as well.
    const double bw = lib.points(bg->w), s = mock.visibleWidth() / bw;
    const double pw = lib.points(board->w), ph = lib.points(board->h);
    // Drawn back to front, all on the same centre: the backdrop, the background, the board, then
    // its numbers.
    mock.putFile("background/bigbackground.png", cx, cy, s);
    mock.putFile("background/bkGame.jpg", cx, cy, s);
    mock.putFile("res/board.png", cx, cy, s);
    mock.putFile("res/boardNum2.png", cx, cy, s);
    // Offsets from the centre in unscaled points, x as a share of the background's width and y of
    // the board's height. The board ends at 0.5 * ph, so 0.66 lies above it and -0.62 below.
    const struct {
        const char* name;
        double dx, dy;
    } buttons[] = {
        {"btnback.png", -0.4 * bw, 0.66 * ph},   {"btnMarshal.png", -0.36 * bw, -0.62 * ph},
        {"btnNew.png", -0.18 * bw, -0.62 * ph},  {"btnRetract.png", 0, -0.62 * ph},
        {"btnSound.png", 0.18 * bw, -0.62 * ph}, {"btnExit.png", 0.36 * bw, -0.62 * ph}};
    for (const auto& b : buttons) {
        mock.putFrame(b.name, cx + b.dx * s, cy + b.dy * s, s);
    }
    // startPieces wants the lower-left corner, so half the drawn board is taken off its centre. It
    // must follow the board, or the board would cover the pieces.
    startPieces(mock, lib, cx - pw * s / 2, cy - ph * s / 2, pw * s, ph * s, s);
    mock.putFrame("thinking.png", cx, cy + 0.8 * ph * s, s);
    return mock.save(out + "/game-" + sizeName(fw, fh) + ".png");
}

// Makes two pictures from one Mock: the login screen is saved first, then the notice is drawn over
// it and saved under another name.
bool loginScreens(const Library& lib, const std::string& out, int fw, int fh) {
    SDL_Surface* bg = lib.file("background/bgLogin.jpg");
    SDL_Rect part{};
    // This lookup also fills part, whose width places the agreement controls further down.
    if (bg == nullptr || lib.frame("agree_bg.png", part) == nullptr) {
        return false;
    }
    Mock mock(lib, fw, fh);
    const double vw = mock.visibleWidth(), vh = mock.visibleHeight(), cx = vw / 2, cy = vh / 2;
    const double s = vw / lib.points(bg->w), bgH = lib.points(bg->h);
    mock.putFile("background/bigbackground.png", cx, cy, s);
    mock.putFile("background/bgLogin.jpg", cx, cy, s);
    mock.putFrame("logoImg.png", cx, cy + bgH * s * 0.25, s);
    mock.putFrame("logoFont.png", cx, cy + bgH * s * 0.01, s);
    mock.putFrame("loginWX.png", cx, cy - bgH * s * 0.12, s);
    // The agreement row shares one height, and its x offsets are shares of the strip's own width,
    // so the strip is drawn first and the controls on top of it.
    const double aW = lib.points(part.w), ay = cy - bgH * s * 0.27;
    mock.putFrame("agree_bg.png", cx, ay, s);
    mock.putFrame("agree_yes.png", cx - aW * s * 0.46, ay, s);
    mock.putFrame("agree_btna.png", cx + aW * s * 0.09, ay, s);
    mock.putFrame("agree_btnb.png", cx + aW * s * 0.38, ay, s);
    // The result is kept rather than returned, so the notice is attempted even when this save
    // fails.
    bool ok = mock.save(out + "/login-" + sizeName(fw, fh) + ".png");
    // the first-run notice over it; L x M is the area the notice layer covers
    const double L = vw, M = vh;
    // These offsets are shares of the visible area multiplied by s once more. At 320 x 480 with s
    // = 0.8, popupAgreeYes.png sits 480 * 0.8 * 0.16 = 61.44 points below the centre.
    mock.putFrame("popupbg.png", cx, cy, s);
    mock.putFrame("popuptext.png", cx, cy, s);
    mock.putFrame("popupAgreeYes.png", cx, cy - M * s * 0.16, s);
    mock.putFrame("popupAgreeNo.png", cx, cy - M * s * 0.2, s);
    mock.putFrame("popupClose.png", cx + L * s * 0.2, cy + M * s * 0.22, s);
    mock.putFrame("popupAgreement.png", cx + L * s * 0.035, cy - M * s * 0.12, s);
    mock.putFrame("popupPolicy.png", cx - L * s * 0.07, cy - M * s * 0.12, s);
    return mock.save(out + "/notice-" + sizeName(fw, fh) + ".png") && ok;
}

// Works like loginScreens: the menu is saved, then the exit dialog is drawn over the same surface
// and saved separately. dialog is filled by the lookup in the check below.
bool menuScreens(const Library& lib, const std::string& out, int fw, int fh) {
    SDL_Surface* bg = lib.file("background/mainMenu.png");
    SDL_Rect dialog{};
    if (bg == nullptr || lib.frame("dlgBg.png", dialog) == nullptr) {
        return false;
    }
    Mock mock(lib, fw, fh);
    const double cx = mock.visibleWidth() / 2, cy = mock.visibleHeight() / 2;
    const double s = mock.visibleWidth() / lib.points(bg->w), bgH = lib.points(bg->h);
    mock.putFile("background/bigbackground.png", cx, cy, s);
    mock.putFile("background/mainMenu.png", cx, cy, s);
    mock.putFrame("mainTitle.png", cx, cy + bgH * 0.28 * s, s);
    // The second value is the button's height from the centre as a share of the background's
    // height. The steps are an even 0.14, from 0.12 down to -0.30.
    const std::pair<const char*, double> buttons[] = {
        {"中国象棋棋谱", 0.12}, {"AI辅助学习", -0.02}, {"残局过关", -0.16}, {"退出应用", -0.30}};
    for (const auto& [caption, f] : buttons) {
        mock.putFrame("menuBtnBg.png", cx, cy + s * bgH * f, s);
        // The caption comes after its plate and on the same centre, since Mock::text centres on
        // the given point. Its size is multiplied by s to keep step with the plate.
        mock.text(caption, cx, cy + s * bgH * f, 11 * s, kYellow);
    }
    bool ok = mock.save(out + "/menu-" + sizeName(fw, fh) + ".png");
    const double dW = lib.points(dialog.w), dH = lib.points(dialog.h);
    mock.putFrame("dlgBg.png", cx, cy, s);
    mock.putFrame("dlgTtl0.png", cx, cy + dH * s * 0.15, s);
    const std::pair<const char*, double> choices[] = {{"btnBgGreen.png", -0.2},
                                                      {"btnBgBrown.png", 0.2}};
    for (const auto& [name, f] : choices) {
        mock.putFrame(name, cx + dW * s * f, cy - dH * s * 0.2, s);
        // The sign of the offset picks the caption: the left button at -0.2 leaves the
        // application, the right one at 0.2 cancels. Reordering the list is harmless, but changing
        // a sign swaps the words.
        mock.text(f < 0 ? "退出" : "取消", cx + dW * s * f, cy - dH * s * 0.2, 8 * s, kDialogLabel);
    }
    return mock.save(out + "/menu-exit-" + sizeName(fw, fh) + ".png") && ok;
}

// The record viewer at the start position with its move list panel open.
bool viewerScreen(const Library& lib, const std::string& out, int fw, int fh) {
    SDL_Surface* menu = lib.file("background/mainMenu.png");
    SDL_Surface* page = lib.file("background/bgBlack.png");
    SDL_Surface* boardBg = lib.file("background/bgBoard.jpg");
    SDL_Rect top{}, nav{}, play{};
    // Besides checking that the pictures exist, these lookups fill top, nav and play, whose sizes
    // the layout needs.
    if (menu == nullptr || page == nullptr || boardBg == nullptr ||
        lib.frame("topBg.png", top) == nullptr || lib.frame("gameNavBg.png", nav) == nullptr ||
        lib.frame("gameNavPlay.png", play) == nullptr) {
        return false;
    }
    Mock mock(lib, fw, fh);
    const double cx = mock.visibleWidth() / 2, cy = mock.visibleHeight() / 2;
    const double s = mock.visibleWidth() / lib.points(menu->w);  // the scale the main menu stored
    const double topW = lib.points(top.w), topH = lib.points(top.h);
    const double boardBgW = lib.points(boardBg->w), boardBgH = lib.points(boardBg->h);
    const double navW = lib.points(nav.w), navH = lib.points(nav.h);
    // Centre of the top bar when its upper edge lies on the upper edge of the page. With cy 240, a
    // page 480 high, a bar 40 high and s = 1 it is 460.
    const double topY = cy + lib.points(page->h) * s / 2 - topH / 2 * s;
    // The board area hangs from the lower edge of the bar, 440 in that example. The board's centre
    // lies 0.535 of the area's height below it: with a height of 400, by is 440 - 214 = 226.
    const double boardTop = topY - topH / 2 * s, by = boardTop - 0.535 * boardBgH * s;
    // The lower edge of the page, not a centre; the navigation pictures are anchored by their
    // bottom edge to it.
    const double navY = cy - lib.points(page->h) * s / 2;
    mock.putFile("background/bigBgB.png", cx, cy, s);
    mock.putFile("background/bgBlack.png", cx, cy, s);
    mock.putFrame("topBg.png", cx, topY, s);
    // Anchoring at 0 puts the left edge of this button on the point, and the 1 on the next line
    // the right edge of the other, so both keep their margin whatever their width.
    mock.putFrame("backBgBtn.png", cx - 0.48 * topW * s, topY - 0.08 * topH * s, s, 0, 0.5);
    mock.putFrame("moreBtn.png", cx + 0.48 * topW * s, topY - 0.08 * topH * s, s, 1, 0.5);
    mock.text("全国象棋个人赛 第三轮", cx, topY - 0.08 * topH * s, 9 * s, kTitle);
    // The anchor (0.5, 1) hangs the picture from boardTop, which is why the heights below are
    // subtracted from boardTop.
    mock.putFile("background/bgBoard.jpg", cx, boardTop, s, 0.5, 1);
    // Shared height of the counters and their two buttons. Their sideways offsets are also shares
    // of the area's height, not of its width.
    const double strip = boardTop - 0.125 * boardBgH * s;
    mock.text("1984年全国象棋团体赛", cx, boardTop - 0.075 * boardBgH * s, 9 * s, kStrip);
    mock.putFrame("tipBg.png", cx, strip, s);
    mock.text("1/20", cx - 0.05 * boardBgH * s, strip, 8 * s, kStrip);
    mock.text("0/69", cx + 0.05 * boardBgH * s, strip, 8 * s, kStrip);
    mock.putFrame("tipnotes.png", cx - 0.2 * boardBgH * s, strip, s);
    mock.putFrame("tipchange.png", cx + 0.2 * boardBgH * s, strip, s);
    mock.text("中炮对屏风马", cx, boardTop - 0.165 * boardBgH * s, 6 * s, kWhite);
    mock.putFile("res/board.png", cx, by, s);
    mock.putFile("res/boardNum2.png", cx, by, s);
    // Unlike in gameScreen, a missing board only leaves out the board and its pieces; the viewer
    // is still saved.
    if (SDL_Surface* board = lib.file("res/board.png")) {
        const double pw = lib.points(board->w), ph = lib.points(board->h);
        startPieces(mock, lib, cx - pw * s / 2, by - ph * s / 2, pw * s, ph * s, s);
    }
    mock.putFrame("gameNavBg.png", cx, navY, s, 0.5, 0);
    const double players = navY + 0.83 * navH * s;
    mock.text("广东 吕钦", cx - 0.36 * navW * s, players, 6 * s, SDL_Color{255, 0, 0, 255});
    mock.text("火车头 郭长顺", cx, players, 6 * s, SDL_Color{0, 0, 0, 255});
    mock.text("红胜", cx + 0.38 * navW * s, players, 6 * s, kWhite);
    const char* slots[5] = {"gameNavPlay.png", "gameNavPre.png", "gameNavNext.png",
                            "gameNavmOn.png", "gameNavResearch.png"};
    const double w = lib.points(play.w) * s;
    // Five slots one play button wide, centred on cx: k = 0 lies at cx - 2w, k = 2 at cx and k = 4
    // at cx + 2w. A missing slot picture leaves its gap.
    for (int k = 0; k < 5; ++k) {
        mock.putFrame(slots[k], cx + (k - 2) * w, navY + 0.05 * navH * s, s, 0.5, 0);
    }
    // cx + w is the place of slot 3, so this lies over gameNavmOn.png and must be drawn after the
    // loop.
    mock.putFrame("gameNavBtn.png", cx + w, navY + 0.05 * navH * s, s, 0.5, 0);
    // Anchored by its right edge to the right edge of the board area. It comes last so that the
    // open panel covers the board and pieces behind it.
    mock.putFrame("itemPanelBg.png", cx + 0.5 * boardBgW * s, cy, s, 1, 0.5);
    return mock.save(out + "/viewer-" + sizeName(fw, fh) + ".png");
}

}  // namespace

// Draws the start position three times side by side, once per piece style, straight in surface
// pixels without a Mock. If a picture or a style is missing, nothing is written.
bool writeBoardStyles(const Library& lib, const std::string& outDir) {
    SDL_Surface* board = lib.file("res/board.png");
    SDL_Surface* numbers = lib.file("res/boardNum2.png");
    SDL_Surface* large = lib.file("res/chess.png");
    if (board == nullptr || numbers == nullptr || large == nullptr) {
        return false;
    }
    const int bw = 346, bh = 442, gap = 16;
    // Three boards with a gap around and between them: 3 * 346 + 4 * 16 = 1102 wide and 442 + 2 *
    // 16 = 474 high.
    Surface shot = newCanvas(3 * bw + 4 * gap, bh + 2 * gap, 0x2E4B3B);
    for (int style = 1; style <= 3; ++style) {
        SDL_Surface* pieces = large;
        // The area of the texture that holds the piece sheet. Style 1 is a file of its own, so it
        // covers the whole picture; for styles 2 and 3 the lookup replaces it with the frame's
        // place inside a larger texture.
        SDL_Rect sheet{0, 0, large->w, large->h};
        if (style > 1) {
            pieces = lib.frame("chessStyle" + std::to_string(style) + ".png", sheet);
        }
        if (pieces == nullptr) {
            return false;
        }
        const SDL_Rect box{gap + (style - 1) * (bw + gap), gap, bw, bh};
        // Without fit the board is scaled to the full width of the box, up or down, so the
        // crossings computed from box.w and box.h meet the drawn grid. The numbers use the same
        // box to stay aligned.
        drawInto(shot.get(), board, nullptr, box, false);
        drawInto(shot.get(), numbers, nullptr, box, false);
        // Comes to about 43.8 pixels for a box 346 wide, cut to 43 when drawn.
        const double shown = box.w / 9.0 * (16.408813 / 18.0) * 1.25;  // a cell drawn 1.25x
        for (int r = 0; r < 10; ++r) {
            for (int c = 0; c < 9; ++c) {
                if (kStartRows[r][c] == '.') {
                    continue;
                }
                // The cell size comes from sheet.w, not from the texture's width, which may span
                // other frames. pieceCell counts from (0, 0), so the sheet's own corner is added
                // afterwards.
                SDL_Rect part = pieceCell(kStartRows[r][c], sheet.w / 7.0);
                part.x += sheet.x;
                part.y += sheet.y;
                const double x = box.x + bp::columnX(c) * box.w;
                const double y = box.y + bp::rowYFromTop(r) * box.h;
                // (x, y) is the crossing, so half the drawn size is taken off to centre the piece
                // on it.
                drawInto(shot.get(), pieces, &part,
                         {int(x - shown / 2), int(y - shown / 2), int(shown), int(shown)}, false);
            }
        }
    }
    return IMG_SavePNG(shot.get(), (outDir + "/board.png").c_str()) == 0;
}

// Returns how many screen calls failed, at most 3 sizes * 4 screens = 12. A call that makes two
// pictures counts once even if both fail, and a failure does not stop the rest.
int writeMockups(const Library& lib, const std::string& outDir) {
    int failures = 0;
    // The sizes differ in shape as well as in scale: 1536 x 2048 gets 4.8 pixels per point from
    // its width and so shows only about 427 points of height, where the first size shows 480.
    for (const auto& [w, h] : {std::pair{320, 480}, std::pair{1080, 1920}, std::pair{1536, 2048}}) {
        for (const auto screen : {gameScreen, loginScreens, menuScreens, viewerScreen}) {
            failures += screen(lib, outDir, w, h) ? 0 : 1;
        }
    }
    return failures;
}

}  // namespace assetpreview
