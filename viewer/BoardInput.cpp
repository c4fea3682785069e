/*
 * Turns taps into selections and moves on the record document. updateSelectPos() selects a piece
 * or passes a from-to pair to play(), which updates the markers and last move after the document
 * has accepted it.
 */
#include "viewer/BoardInput.h"

namespace viewer {

Input moveOutcome(records::ChessModel& doc, board::PieceCode captured) {
    // Check outranks capture: a capturing move that gives check answers Check.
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
    if (!selected) return Input::Refused;
    return play({selected->col, selected->row, cell.col, cell.row});
}

Input BoardInput::play(const board::Move& m) {
    if (!doc_.hasPlayableBoard() || !board::onBoard(m)) return Input::Refused;
    const Cell from{m.fromCol, m.fromRow};
    const Cell to{m.toCol, m.toRow};
    // After a move the selection is the piece just moved, so a tap elsewhere can arrive here with
    // the opponent's piece.
    if (!ownsSideToMove(at(from))) return Input::Refused;
    const board::PieceCode captured = at(to);
    if (!doc_.move(m.fromCol, m.fromRow, m.toCol, m.toRow)) return Input::Refused;
    last_ = {m, captured};
    markers_ = {to, from};
    return moveOutcome(doc_, captured);
}

}  // namespace viewer
