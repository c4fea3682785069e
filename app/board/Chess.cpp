/*
 * Cuts piece and marker sprites out of a picture file. Each route ends in one function that takes
 * whole-pixel rectangles, checks them against the texture and builds the sprite; the callers
 * differ only in how they find the rectangle, from points, from a sheet cell or from a piece code.
 * Failure is a null pointer at every step and is passed on up.
 */
#include "app/board/Chess.h"

#include <cmath>

#include "platform/core/Log.h"
#include "platform/core/Resources.h"
#include "platform/core/Texture.h"

namespace app {

namespace {

// Pixel edges are whole numbers; a rectangle given in points lands on them once scaled.
float snap(float pixels) {
    return std::round(pixels);
}

}  // namespace

std::unique_ptr<Chess> Chess::fromPixels(platform::Resources& res, std::string_view file,
                                         platform::Rect pixels) {
    auto texture = res.texture(file);
    if (!texture) return nullptr;
    const float w = static_cast<float>(texture->pixelWidth());
    const float h = static_cast<float>(texture->pixelHeight());
    // The negated comparisons refuse zero, negative and NaN sizes alike. An edge lying exactly on
    // the picture's border is accepted.
    if (!(pixels.size.width > 0) || !(pixels.size.height > 0) || pixels.minX() < 0 ||
        pixels.minY() < 0 || pixels.maxX() > w || pixels.maxY() > h) {
        platform::logWarning("chess", "rectangle outside the picture ", file);
        return nullptr;
    }
    auto chess = std::make_unique<Chess>();
    chess->initWithSpriteFrame(
        platform::SpriteFrame{std::move(texture), {pixels, false, {0, 0}, pixels.size}},
        res.contentScaleFactor());
    return chess;
}

std::unique_ptr<Chess> Chess::createWithSpriteFrameName(platform::Resources& res,
                                                        std::string_view file,
                                                        platform::Rect rect) {
    const float k = res.contentScaleFactor();
    // The edges are rounded, not the size, so two rectangles that share an edge in points still
    // share it in pixels, with no gap or overlap.
    const float x0 = snap(rect.minX() * k), y0 = snap(rect.minY() * k);
    const float x1 = snap(rect.maxX() * k), y1 = snap(rect.maxY() * k);
    return fromPixels(res, file, {{x0, y0}, {x1 - x0, y1 - y0}});
}

std::unique_ptr<Chess> Chess::createCell(platform::Resources& res, ChessCell cell) {
    if (cell.sheetRow < 0 || cell.sheetRow >= kPieceSheetRows || cell.sheetColumn < 0 ||
        cell.sheetColumn >= kPieceSheetColumns) {
        platform::logWarning("chess", "no cell ", cell.sheetRow, ",", cell.sheetColumn,
                             " on the piece picture");
        return nullptr;
    }
    auto texture = res.texture(kPieceSheetFile);
    if (!texture) return nullptr;
    // Cells are square, a seventh of the width: each set draws the picture at its own size,
    // whose height need not be three whole cells, so the last row may be cut short.
    const float side = static_cast<float>(texture->pixelWidth()) / kPieceSheetColumns;
    const float h = static_cast<float>(texture->pixelHeight());
    // For a sheet 500 pixels wide a side is about 71.43, so column 0 covers 0 to 71 and column 1
    // covers 71 to 143: widths may differ by a pixel.
    const float x0 = snap(side * cell.sheetColumn), x1 = snap(side * (cell.sheetColumn + 1));
    // On a sheet 700 wide and 290 high, row 2 runs from 200 to 290 instead of 300. If the picture
    // ends above the row, the height is not positive and fromPixels returns null.
    const float y0 = snap(side * cell.sheetRow), y1 = std::min(h, snap(side * (cell.sheetRow + 1)));
    auto chess = fromPixels(res, kPieceSheetFile, {{x0, y0}, {x1 - x0, y1 - y0}});
    if (!chess) return nullptr;
    // The sheet position doubles as colour and number, so a marker gets colour 2.
    chess->setHuaSe(cell.sheetRow);
    chess->setNum(cell.sheetColumn);
    return chess;
}

std::unique_ptr<Chess> Chess::createPiece(platform::Resources& res, board::PieceCode code) {
    const auto cell = chessCellOf(code);
    if (!cell) return nullptr;
    return createCell(res, *cell);
}

}  // namespace app
