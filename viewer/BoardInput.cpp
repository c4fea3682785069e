#include "viewer/BoardInput.h"

namespace viewer {

Input moveOutcome(records::ChessModel& doc, board::PieceCode captured) {
    if (doc.isJiangRed() || doc.isJiangBlack()) return Input::Check;
    return captured != board::kEmpty ? Input::Captured : Input::Moved;
}

bool BoardInput::ownsSideToMove(board::PieceCode code) const {
    return doc_.getTurn() == board::kRed ? board::isRedPiece(code) : board::isBlackPiece(code);
}

Input BoardInput::updateSelectPos(Cell cell) {
    if (!doc_.hasPlayableBoard() || !board::onBoard(cell.col, cell.row)) return Input::Refused;
    const std::optional<Cell> selected = markers_.selection;
    if (ownsSideToMove(at(cell))) {
        // A selection on an empty cell is a stale marker, not a piece to give up.
        if (selected && !board::isPiece(at(*selected))) return Input::Refused;
        markers_ = {cell, std::nullopt};
        return Input::Selected;
    }
    if (!selected || !ownsSideToMove(at(*selected))) return Input::Refused;
    const board::PieceCode captured = at(cell);
    if (!doc_.move(selected->col, selected->row, cell.col, cell.row)) return Input::Refused;
    last_ = {{selected->col, selected->row, cell.col, cell.row}, captured};
    markers_ = {cell, selected};
    return moveOutcome(doc_, captured);
}

}  // namespace viewer
