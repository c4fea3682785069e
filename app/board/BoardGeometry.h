#pragma once

#include <optional>

#include "app/board/BoardPicture.h"
#include "platform/core/Geometry.h"

namespace app {

// A cell of the board grid, column first as the board model takes it: column 0..8 from red's
// left, row 0..9 from black's back rank.
struct Cell {
    int col = 0;
    int row = 0;
    friend bool operator==(Cell, Cell) = default;
};

// Where a scene puts the board picture: its centre, in the coordinates of the node that holds
// the board, and the scene scale it is drawn at. A turned board is the picture rotated by 180
// degrees about that centre, so black's side is at the bottom.
struct BoardPlacement {
    platform::Vec2 center;
    float scale = 1;
    bool turned = false;
};

// The one mapping between grid cells and the board on screen, shared by every scene that
// draws a board: where a cell is drawn and which cell a point falls on, normal or turned.
// Cells lie on the crossings of the picture's grid, so a piece drawn at its cell's centre sits
// on a crossing whatever the scale.
class BoardGeometry {
  public:
    // Pieces and markers are drawn at this multiple of the scene scale.
    static constexpr float kPieceScale = 1.25f;

    // The board picture's size in points as it is made: 9 x 11.5 pitches of 18 points.
    static constexpr platform::Size kNominalSize{float(boardpicture::kWidthPoints),
                                                 float(boardpicture::kHeightPoints)};

    // `pictureSize` is the board picture's own (unscaled) size in points; the nominal size
    // stands in when the picture could not be loaded.
    explicit BoardGeometry(BoardPlacement placement = {},
                           platform::Size pictureSize = kNominalSize);

    const BoardPlacement& placement() const { return placement_; }
    platform::Size pictureSize() const { return picture_; }
    // The picture's rectangle once scaled and placed (the same turned or not).
    platform::Rect pictureRect() const;

    // Where the centre of a grid cell is drawn.
    platform::Vec2 cellCenter(Cell cell) const;
    // The cell whose area holds the point: the rectangle reaching halfway to the neighbouring
    // crossings, and half a pitch beyond the outer lines. Nothing off the grid (the margins
    // and outside the picture), and nothing for a point that is not finite.
    std::optional<Cell> cellAt(platform::Vec2 point) const;

    // Distance between neighbouring files and ranks on screen.
    float columnPitch() const;
    float rowPitch() const;
    // The scale a piece or marker sprite is drawn at.
    float pieceScale() const { return kPieceScale * placement_.scale; }

  private:
    // The point of the unturned picture that shows at `point`.
    platform::Vec2 unturned(platform::Vec2 point) const;

    BoardPlacement placement_;
    platform::Size picture_;
};

}  // namespace app
