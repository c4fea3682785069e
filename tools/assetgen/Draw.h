#pragma once

#include "tools/assetgen/AssetTable.h"
#include "tools/assetgen/Paint.h"

#include <string_view>

namespace assetgen {

using Recipe = void (*)(Canvas&, const Asset&);

// The drawing function of a recipe name; null when there is none.
Recipe findRecipe(std::string_view recipe);

// Recipes by family (one file each).
void drawPieces(Canvas&, const Asset&);
void drawLogo(Canvas&, const Asset&);
void drawTurn(Canvas&, const Asset&);
void drawCategory(Canvas&, const Asset&);
void drawBoard(Canvas&, const Asset&);
void drawBoardNumbers(Canvas&, const Asset&);
void drawBackground(Canvas&, const Asset&);
void drawIntroText(Canvas&, const Asset&);

// One piece disc (or marker when side is 2) of a style, centred in a cell of the given size.
// side: 0 black, 1 red, 2 marker; kind: 0-6 in kind order, or the marker number.
void drawPieceCell(cairo_t* cr, double x, double y, double cell, int style, int side, int kind);

// Where the board picture puts its grid, as fractions of its width and height from the
// top-left corner (from app/board/BoardPicture.h, which the scenes' board geometry reads).
double boardColumnX(int column);  // fraction of the width
double boardRowY(int row);        // fraction of the height, from the top

}  // namespace assetgen
