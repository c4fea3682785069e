/*
 * Keeps a set of child sprites in step with three pieces of state: the geometry, the grid last
 * shown and the two marker cells. A new position replaces only the sprites that differ from the
 * stored grid, while a new placement moves the existing sprites without making new ones. Sprites
 * are owned by the node tree; the members are plain pointers into it, so a pointer has to be
 * cleared whenever its child is removed. Touches go the other way, from world to node space and
 * then through the geometry to a cell.
 */
#include "app/board/BoardView.h"

#include "platform/core/Log.h"
#include "platform/core/Resources.h"
#include "platform/core/Sprite.h"

namespace app {

namespace {

// Drawing order inside the board: markers over the pieces, so the frame of a destination
// stays visible around the piece that stands there.
enum Layer : int { kPictureLayer = 0, kNumbersLayer = 1, kPieceLayer = 2, kMarkerLayer = 3 };

// Row-major index into pieces_: with nine columns, column 4 of row 9 is 9 * 9 + 4 = 85. The cell
// is not checked here, so callers pass only cells on the grid.
int cellIndex(Cell cell) {
    return cell.row * board::kCols + cell.col;
}

}  // namespace

std::unique_ptr<BoardView> BoardView::create(platform::Resources& res, MarkerPictures markers) {
    return std::make_unique<BoardView>(res, markers);
}

BoardView::BoardView(platform::Resources& res, MarkerPictures markers)
    : res_(res), markerPictures_(markers) {
    if (auto board = platform::Sprite::create(res_, kBoardFile)) {
        board->setName("board");
        // The loaded picture's own size replaces the nominal one before anything is placed, since
        // cell centres are fractions of that size.
        geometry_ = BoardGeometry(geometry_.placement(), board->contentSize());
        board_ = addChild(std::move(board), kPictureLayer);
    } else {
        platform::logWarning("board", "no board picture; the board is drawn without it");
    }
    if (auto numbers = platform::Sprite::create(res_, kNumbersFile)) {
        numbers->setName("boardNumbers");
        numbers_ = addChild(std::move(numbers), kNumbersLayer);
    }
    // Decided once, here; showPosition relies on it to avoid trying to make a sprite for every
    // occupied cell when the sheet is absent.
    havePieces_ = res_.texture(kPieceSheetFile) != nullptr;
    if (havePieces_) {
        originMarker_ = makeMarker(markerPictures_.origin, "originMarker");
        destinationMarker_ = makeMarker(markerPictures_.destination, "destinationMarker");
    } else {
        platform::logWarning("board", "no piece picture; pieces and markers are not shown");
    }
    placeBoardPictures();
}

// The marker starts hidden and unplaced; placeMarker positions it once there is a cell to mark.
// The returned pointer does not own the sprite, and is null if the sheet cell could not be cut.
Chess* BoardView::makeMarker(int number, const char* name) {
    auto marker = Chess::createCell(res_, {kMarkerRow, number});
    if (!marker) return nullptr;
    marker->setName(name);
    marker->setVisible(false);
    return addChild(std::move(marker), kMarkerLayer);
}

void BoardView::setPlacement(BoardPlacement placement) {
    // The geometry has to be replaced first, because the three placing steps below read it. The
    // picture size is carried over, as the placement does not contain it.
    geometry_ = BoardGeometry(placement, geometry_.pictureSize());
    placeBoardPictures();
    placePieces();
    placeMarkers();
}

void BoardView::setTurned(bool turned) {
    BoardPlacement placement = geometry_.placement();
    placement.turned = turned;
    setPlacement(placement);
}

void BoardView::placeBoardPictures() {
    const BoardPlacement& p = geometry_.placement();
    if (board_) {
        board_->setPosition(p.center);
        board_->setScale(p.scale);
        board_->setRotation(p.turned ? 180.0f : 0.0f);
    }
    if (!numbers_) return;
    // The numbers stay upright; a turned board shows them as black counts its files.
    if (numbersTurned_ != p.turned) {
        if (numbers_->setTexture(res_, p.turned ? kTurnedNumbersFile : kNumbersFile)) {
            numbersTurned_ = p.turned;
        }
    }
    // If the wanted picture could not be loaded, the numbers are hidden rather than shown for the
    // wrong side.
    numbers_->setVisible(numbersTurned_ == p.turned);
    numbers_->setPosition(p.center);
    numbers_->setScale(p.scale);
}

void BoardView::showPosition(const board::BoardGrid& grid, int sideToMove) {
    side_ = sideToMove;
    for (int row = 0; row < board::kRows; ++row) {
        for (int col = 0; col < board::kCols; ++col) {
            const board::PieceCode code = grid[row][col];
            // A reference to the slot, so the assignments below update pieces_ itself.
            Chess*& shown = pieces_[cellIndex({col, row})];
            // grid_ still holds the previous position during the loop. A cell with no sprite is
            // not skipped even if its code is unchanged, so a piece that could not be made earlier
            // is tried again.
            if (shown && grid_[row][col] == code) continue;
            if (shown) removeChild(shown);
            // Cleared before the early exits below, which would otherwise leave a pointer to the
            // removed sprite.
            shown = nullptr;
            if (!havePieces_ || !chessCellOf(code)) continue;
            auto piece = Chess::createPiece(res_, code);
            if (!piece) continue;
            piece->setName("piece");
            piece->setPosition(geometry_.cellCenter({col, row}));
            piece->setScale(geometry_.pieceScale());
            shown = addChild(std::move(piece), kPieceLayer);
        }
    }
    // Stored even when no sprites could be made, so gridOnShow reports the position given rather
    // than the pictures visible.
    grid_ = grid;
}

void BoardView::placePieces() {
    for (int row = 0; row < board::kRows; ++row) {
        for (int col = 0; col < board::kCols; ++col) {
            if (Chess* piece = pieces_[cellIndex({col, row})]) {
                piece->setPosition(geometry_.cellCenter({col, row}));
                piece->setScale(geometry_.pieceScale());
            }
        }
    }
}

void BoardView::setMarkers(BoardMarkers markers) {
    // A cell off the grid counts as a missing end, so its marker is hidden instead of being drawn
    // beside the board.
    const auto onGrid = [](const std::optional<Cell>& cell) {
        return cell && board::onBoard(cell->col, cell->row) ? cell : std::nullopt;
    };
    markers_ = {onGrid(markers.origin), onGrid(markers.destination)};
    placeMarkers();
}

void BoardView::placeMarker(Chess* marker, const std::optional<Cell>& cell) {
    if (!marker) return;
    marker->setVisible(cell.has_value());
    if (!cell) return;
    marker->setPosition(geometry_.cellCenter(*cell));
    marker->setScale(geometry_.pieceScale());
}

void BoardView::placeMarkers() {
    placeMarker(originMarker_, markers_.origin);
    placeMarker(destinationMarker_, markers_.destination);
}

// The pictures and sprites are children of this node, so its own space is the geometry's.
std::optional<Cell> BoardView::cellAtWorld(platform::Vec2 world) const {
    return geometry_.cellAt(convertToNodeSpace(world));
}

platform::Vec2 BoardView::cellCenterInWorld(int col, int row) const {
    return convertToWorldSpace(geometry_.cellCenter({col, row}));
}

Chess* BoardView::pieceAt(Cell cell) const {
    // Without this check column 9 of row 0 would give index 9, which is the first cell of row 1.
    if (!board::onBoard(cell.col, cell.row)) return nullptr;
    return pieces_[cellIndex(cell)];
}

}  // namespace app
