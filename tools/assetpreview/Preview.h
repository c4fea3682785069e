#pragma once

#include "tools/assetgen/AssetTable.h"
#include "tools/assetgen/Sheet.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace assetpreview {

struct SurfaceDeleter {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using Surface = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

Surface newCanvas(int w, int h, Uint32 rgb);
// Blits src (or its part) into box: shrunk to fit and centred when fit, else stretched to
// the box's width with its aspect kept.
void drawInto(SDL_Surface* dst, SDL_Surface* src, const SDL_Rect* part, SDL_Rect box, bool fit);

// The generated pictures, loaded through SDL_image as the app loads them.
struct Library {
    std::string fontFile;
    double contentScale = 2048.0 / 480.0;  // pixels per point of this set
    std::map<std::string, Surface> files;  // pictures by name, sheet textures by sheet name
    std::map<std::string, assetgen::SheetInfo> sheets;

    SDL_Surface* file(const std::string& name) const;
    // The texture holding a frame, with the frame's rectangle in part; null when no sheet has it.
    SDL_Surface* frame(const std::string& name, SDL_Rect& part) const;
    double points(int pixels) const { return pixels / contentScale; }
};

// A screen mock-up: pictures placed in points as the scenes place them, on a frame of the
// given pixel size with the design area scaled to cover it (y grows upwards, as in the app).
class Mock {
  public:
    Mock(const Library& library, int width, int height);
    double visibleWidth() const { return width_ / px_; }
    double visibleHeight() const { return height_ / px_; }
    // Draws a picture (or its part) with its anchor (ax, ay) at (x, y), scaled by s.
    void put(SDL_Surface* src, const SDL_Rect* part, double x, double y, double s, double ax = 0.5,
             double ay = 0.5);
    void putFile(const std::string& name, double x, double y, double s, double ax = 0.5,
                 double ay = 0.5);
    void putFrame(const std::string& name, double x, double y, double s, double ax = 0.5,
                  double ay = 0.5);
    // A label of a point size and colour centred at (x, y).
    void text(const std::string& utf8, double x, double y, double points, SDL_Color color);
    bool save(const std::string& path) const;

  private:
    const Library& library_;
    Surface shot_;
    int width_, height_;
    double px_;
};

// The start position, black's back rank first, as FEN letters ('.' for empty).
extern const char* const kStartRows[10];
// Sheet row and column of a FEN letter in the piece picture layout.
SDL_Rect pieceCell(char letter, double cell);

bool writeContactSheets(const std::vector<assetgen::Asset>& table, const Library& library,
                        const std::string& outDir, int& failures);
// board.png: the start position in the three piece styles. Returns false when it cannot.
bool writeBoardStyles(const Library& library, const std::string& outDir);
// Mock-ups of the engine game, login, main menu and record viewer screens at two sizes.
int writeMockups(const Library& library, const std::string& outDir);

}  // namespace assetpreview
