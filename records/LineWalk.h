#pragma once

#include <functional>
#include <string>
#include <vector>

#include "board/BoardGrid.h"
#include "board/PositionText.h"
#include "records/ChessModel.h"

namespace records {

// The board move of a record move code (no check that it is on the board's cells of a real
// move: decode, then test with board::onBoard).
board::Move boardMove(RecordMove code);

// The moves of the main line: root, its first child, that one's first child and so on.
std::vector<board::Move> mainLine(const ChessModel& model);

// The start position of a document, when it has a playable board.
board::Position startPosition(const ChessModel& model);

// Visits a document's tree in reading order, the order a PGN text or a printed game lists it:
// each move, then the alternatives to it (each a variation with its own continuation), then
// the continuation of the line. Variations nest without recursion.
struct LineVisitor {
    // A move: the node, the position before it, its ply from the start (1 = first move), how
    // many variations deep it stands, and whether it is the first move of a line (so a move
    // number is due even for black). Answer false to stop the walk.
    std::function<bool(const MoveNode&, const board::Position&, int ply, int nesting,
                       bool opensLine)>
        move;
    std::function<void(int nesting)> openVariation;   // before the first move of a variation
    std::function<void(int nesting)> closeVariation;  // after its last move
};

// False when a visitor's move answered false. Moves are applied to the position without a
// rules check (the visitor decides what to do with an illegal one).
bool walkLines(const ChessModel& model, const LineVisitor& visitor);

}  // namespace records
