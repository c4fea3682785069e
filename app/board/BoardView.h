#pragma once

#include <array>
#include <memory>
#include <optional>

#include "app/BoardProbe.h"
#include "app/board/BoardGeometry.h"
#include "app/board/Chess.h"
#include "board/BoardGrid.h"
#include "platform/core/Node.h"

namespace platform {
class Resources;
class Sprite;
}  // namespace platform

namespace app {

// Which of the piece picture's two marker cells (column 0: corner brackets, column 1: a dotted
// disc) marks which end of the last move. The record viewer frames the destination, which is
// also the selected piece; the engine games frame the origin and dot the destination.
struct MarkerPictures {
    int origin = 1;
    int destination = 0;
};
inline constexpr MarkerPictures kViewerMarkers{1, 0};
inline constexpr MarkerPictures kMatchMarkers{0, 1};

// The two last-move markers; a missing end is not shown.
struct BoardMarkers {
    std::optional<Cell> origin;
    std::optional<Cell> destination;
};

// The board of a scene: the board picture with its file numbers, one piece sprite per occupied
// cell of a grid, and the two last-move markers, normal or turned. It holds no game: its owner
// tells it the position, the side to move and the markers after every change, and asks it
// which cell a touch falls on.
//
// How a scene uses it:
//   auto board = BoardView::create(director.resources(), kViewerMarkers);  // or kMatchMarkers
//   board->setPlacement({{cx, by}, s, turned});   // picture centre in the scene, scene scale
//   BoardView* view = scene.addChild(std::move(board), 0);
//   view->showPosition(grid, sideToMove);         // after every move; redraws changed cells
//   view->setMarkers({from, to});                 // the last move (none: std::nullopt)
//   view->setSelection(cell);                     // a selected piece: the destination marker
//   if (auto cell = view->cellAtWorld(touch.location)) ...   // in the scene's touch listener
//   view->setTurned(!view->isTurned());           // pieces and markers follow
// The record viewer puts the picture's centre at (cx, top of its table area - 0.535 x the
// area's height x s) with s the stored scene scale; the engine games at (visible centre x,
// background y) with s = visible width / background width. Leave the view itself at the
// origin, so the placement is in the scene's coordinates like the rest of the layout. Every
// piece centre then sits on a crossing of the picture's grid at any scene scale, pieces and
// markers are drawn 1.25 x s, and the scripted driver reads the board and taps its cells
// through BoardProbe.
class BoardView : public platform::Node, public BoardProbe {
  public:
    static constexpr const char* kBoardFile = "res/board.png";
    static constexpr const char* kNumbersFile = "res/boardNum2.png";
    // The file numbers read from black's side, shown upright on a turned board.
    static constexpr const char* kTurnedNumbersFile = "res/boardNumTurned.png";

    // Never null. A missing picture is logged once and left out: without the board picture the
    // geometry keeps its nominal size, without the piece picture no pieces or markers show.
    static std::unique_ptr<BoardView> create(platform::Resources& res,
                                             MarkerPictures markers = kViewerMarkers);
    BoardView(platform::Resources& res, MarkerPictures markers);

    // Where the board picture goes and its scale, in this node's coordinates: the parent's
    // while the view stays at the origin unscaled, as made.
    void setPlacement(BoardPlacement placement);
    void setTurned(bool turned);
    bool isTurned() const { return geometry_.placement().turned; }
    const BoardGeometry& geometry() const { return geometry_; }

    // Shows a position; only cells whose code changed get a new sprite. A cell holding a code
    // that is no piece shows nothing.
    void showPosition(const board::BoardGrid& grid, int sideToMove);
    void setSideToMove(int side) { side_ = side; }
    void setMarkers(BoardMarkers markers);
    // Shows a selected piece the way both scenes do: the destination marker on it, no origin.
    void setSelection(std::optional<Cell> cell) { setMarkers({std::nullopt, cell}); }
    const BoardMarkers& markers() const { return markers_; }

    // The grid cell under a touch given in world coordinates, or nothing off the grid.
    std::optional<Cell> cellAtWorld(platform::Vec2 world) const;

    // The sprite on a grid cell, or null for an empty cell.
    Chess* pieceAt(Cell cell) const;
    // The marker sprites, or null without the piece picture; hidden while not in use.
    Chess* originMarker() const { return originMarker_; }
    Chess* destinationMarker() const { return destinationMarker_; }

    // BoardProbe
    board::BoardGrid gridOnShow() const override { return grid_; }
    int sideOnShow() const override { return side_; }
    platform::Vec2 cellCenterInWorld(int col, int row) const override;

  private:
    void placeBoardPictures();
    void placePieces();
    void placeMarker(Chess* marker, const std::optional<Cell>& cell);
    void placeMarkers();
    Chess* makeMarker(int number, const char* name);

    platform::Resources& res_;
    MarkerPictures markerPictures_;
    BoardGeometry geometry_;
    platform::Sprite* board_ = nullptr;
    platform::Sprite* numbers_ = nullptr;
    bool numbersTurned_ = false;
    bool havePieces_ = false;
    board::BoardGrid grid_{};
    int side_ = board::kRed;
    std::array<Chess*, board::kRows * board::kCols> pieces_{};
    BoardMarkers markers_;
    Chess* originMarker_ = nullptr;
    Chess* destinationMarker_ = nullptr;
};

}  // namespace app
