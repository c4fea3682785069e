/*
 * Walks the move tree of a record and works out the position before each move. A node's first
 * child continues its line and its brothers are alternatives to it, so walkLines reports a move,
 * then its variations, then the rest of the line. It keeps its own stack of frames, one for each
 * open line, so deep nesting does not use the call stack.
 */
#include "records/LineWalk.h"

#include "board/Rules.h"

namespace records {

// Squares are numbered row by row: with 9 columns, square 64 is column 1, row 7.
board::Move boardMove(RecordMove code) {
    const int from = recordMoveOrigin(code);
    const int to = recordMoveDestination(code);
    return {from % board::kCols, from / board::kCols, to % board::kCols, to / board::kCols};
}

std::vector<board::Move> mainLine(const ChessModel& model) {
    std::vector<board::Move> moves;
    if (model.getRoot() == nullptr) return moves;
    for (const MoveNode* n = model.getRoot()->getChild_first(); n != nullptr;
         n = n->getChild_first())
        moves.push_back(boardMove(n->getMove()));
    return moves;
}

board::Position startPosition(const ChessModel& model) {
    return {model.getMap(), model.getTurn()};
}

namespace {

board::Position after(const board::Position& before, const board::Move& m) {
    board::Position next = before;
    board::Rules rules(next.grid, next.turn);
    // When the rules refuse the move, the turn is still passed on, so the walk continues with the
    // other side.
    if (!rules.move_piece(m.fromCol, m.fromRow, m.toCol, m.toRow)) next.turn = 1 - next.turn;
    return next;
}

}  // namespace

bool walkLines(const ChessModel& model, const LineVisitor& visitor) {
    const MoveNode* root = model.getRoot();
    if (root == nullptr || root->getChild_first() == nullptr) return true;

    enum class Step { Move, Alternatives, Advance };
    struct Frame {
        const MoveNode* node;
        // Alternatives start from this same position, so it may advance only after all of them
        // have been walked.
        board::Position before;  // the position the node's move is played in
        int ply;
        bool opensLine;
        bool skipBrothers;  // the first move of a variation: its brothers belong to the caller
        const MoveNode* nextAlternative = nullptr;
        Step step = Step::Move;
    };
    std::vector<Frame> stack;
    stack.push_back({root->getChild_first(), startPosition(model), 1, true, false});
    while (!stack.empty()) {
        Frame& f = stack.back();
        const int nesting = static_cast<int>(stack.size()) - 1;
        switch (f.step) {
            case Step::Move:
                // A false from the visitor ends the whole walk at once, with no closeVariation
                // calls for lines still open.
                if (visitor.move && !visitor.move(*f.node, f.before, f.ply, nesting, f.opensLine))
                    return false;
                f.nextAlternative = f.skipBrothers ? nullptr : f.node->getBrother();
                f.opensLine = false;
                f.step = Step::Alternatives;
                break;
            case Step::Alternatives:
                if (const MoveNode* alt = f.nextAlternative) {
                    // Saved before the push, which may move the frames and leave f dangling.
                    f.nextAlternative = alt->getBrother();
                    // The line goes on after a variation, so its next move needs its number.
                    f.opensLine = true;
                    if (visitor.openVariation) visitor.openVariation(nesting + 1);
                    Frame child{alt, f.before, f.ply, true, true};
                    stack.push_back(std::move(child));  // f is not used after this
                } else {
                    f.step = Step::Advance;
                }
                break;
            case Step::Advance:
                if (const MoveNode* next = f.node->getChild_first()) {
                    f.before = after(f.before, boardMove(f.node->getMove()));
                    f.node = next;
                    ++f.ply;
                    f.skipBrothers = false;
                    f.step = Step::Move;
                } else {
                    stack.pop_back();
                    // The main line has nesting 0 and closes silently. A variation opened as 1 is
                    // also closed as 1, because nesting was taken before the pop.
                    if (!stack.empty() && visitor.closeVariation) visitor.closeVariation(nesting);
                }
                break;
        }
    }
    return true;
}

}  // namespace records
