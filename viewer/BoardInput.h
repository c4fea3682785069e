#pragma once

#include <optional>

#include "board/PieceCode.h"
#include "board/Rules.h"
#include "records/ChessModel.h"

namespace viewer {

using board::Cell;

// What one tap of the select-and-move input did; the values are also the sounds a move makes.
enum class Input : int {
    Refused = -1,  // nothing changed (no sound)
    Selected = 0,  // a piece of the side to move is now selected
    Moved = 1,
    Captured = 2,
    Check = 3,  // a general stands attacked after the move
};

constexpr bool isMove(Input input) {
    return static_cast<int>(input) > 0;
}

// The two last-move markers of the viewer: the selection (the last move's destination, which
// is also the piece selected for the next move) and the square the last move came from.
struct Markers {
    std::optional<Cell> selection;
    std::optional<Cell> lastOrigin;
    friend bool operator==(const Markers&, const Markers&) = default;
};

// One move the input made on the document, and what stood on its destination before.
struct PlayedMove {
    board::Move move;
    board::PieceCode captured = board::kEmpty;
};

// The select-and-move input on a record document: a first tap selects a piece of the side to
// move, a second tap on a cell it may reach plays the move by the rules, and a tap on another
// piece of the side to move selects that one instead.
class BoardInput {
  public:
    explicit BoardInput(records::ChessModel& doc) : doc_(doc) {}

    Input updateSelectPos(Cell cell);
    // Plays a move of the side to move by the rules, as the two taps on its piece and its
    // target would, whatever was selected before; Refused changes nothing.
    Input play(const board::Move& move);
    // The move the last tap played (meaningful when it answered a move).
    const PlayedMove& lastMove() const { return last_; }

    const Markers& markers() const { return markers_; }
    void setMarkers(Markers markers) { markers_ = markers; }

  private:
    board::PieceCode at(Cell cell) const { return doc_.getMap()[cell.row][cell.col]; }
    bool ownsSideToMove(board::PieceCode code) const;

    records::ChessModel& doc_;
    Markers markers_;
    PlayedMove last_;
};

// The answer of a move already made on `doc`: check, capture or a plain move.
Input moveOutcome(records::ChessModel& doc, board::PieceCode captured);

}  // namespace viewer
