/*
 * Grows a move tree one checked move at a time, with a cursor (line_) that holds the current node,
 * its board and the side to move. play() tries the move on a copy of that spot and, once the rules
 * accept it, links a new node and moves the cursor on. beginVariation() saves the cursor on a
 * stack and steps back one move, and endVariation() restores it. finish() hands the tree over,
 * after which the builder has no document.
 */
#include "records/RecordBuilder.h"

#include "board/Rules.h"
#include "records/Notation.h"

namespace records {

RecordBuilder::RecordBuilder(const board::Position& start)
    : model_(std::make_unique<ChessModel>()) {
    model_->setMap(start.grid);
    model_->setRow(board::kRows);
    model_->setCol(board::kCols);
    model_->setTurn(start.turn);
    MoveNode* root = model_->newNode();
    root->setTree_id(nextTreeId_++);
    root->setMovestr("开局");
    model_->setRoot(root);
    line_.here = {root, start.grid, start.turn};
}

board::Parsed<MoveNode*> RecordBuilder::play(const board::Move& move) {
    using Result = board::Parsed<MoveNode*>;
    // The trial runs on a copy, so a refusal can return early with line_ and the tree untouched.
    Spot next = line_.here;
    board::Rules rules(next.grid, next.turn);
    const std::string text = chineseMoveText(line_.here.grid, move);
    const board::PieceCode captured =
        board::onBoard(move) ? line_.here.grid[move.toRow][move.toCol] : board::kEmpty;
    // The rules take the mover's colour on trust: a move list may name the other side's piece.
    const bool ownPiece = board::onBoard(move) &&
                          board::isPiece(line_.here.grid[move.fromRow][move.fromCol]) &&
                          board::sideOf(line_.here.grid[move.fromRow][move.fromCol]) == next.turn;
    if (!ownPiece || !rules.move(move.fromCol, move.fromRow, move.toCol, move.toRow))
        return Result::fail("illegal move " + board::formatMove(move));

    MoveNode* parent = line_.here.node;
    MoveNode* node = model_->newNode();
    node->setMove(makeRecordMove(move.fromCol, move.fromRow, move.toCol, move.toRow));
    node->setAfter(captured);
    node->setMovestr(text);
    // Depth comes from the move's real predecessor, not from the previous alternative set as its
    // parent below, so alternatives share one depth.
    node->setDepth(parent->getDepth() + 1);
    node->setTree_id(nextTreeId_++);
    if (MoveNode* first = parent->getChild_first()) {
        // An alternative hangs from the previous alternative, as in a stored record.
        MoveNode* last = parent->getChild_last() != nullptr ? parent->getChild_last() : first;
        while (last->getBrother() != nullptr) last = last->getBrother();
        // With alternatives A and B in place, a new C becomes B's brother, has B as its parent and
        // takes B's brother_id plus one.
        last->setBrother(node);
        node->setParent(last);
        node->setBrother_id(last->getBrother_id() + 1);
    } else {
        parent->setChild_first(node);
        node->setParent(parent);
    }
    parent->setChild_last(node);  // keeps appending alternatives constant-time
    parent->setChild_num(parent->getChild_num() + 1);

    next.node = node;
    line_.before = line_.here;
    line_.hasBefore = true;
    line_.here = next;
    return Result::ok(node);
}

void RecordBuilder::addComment(std::string_view text) {
    MoveNode* node = line_.here.node;
    std::string comment = node->getComment();
    if (!comment.empty() && !text.empty()) comment += '\n';
    comment.append(text);
    node->setComment(std::move(comment));
}

bool RecordBuilder::beginVariation() {
    if (!line_.hasBefore) return false;
    open_.push_back(line_);
    // The new line has no earlier spot, so a second beginVariation() is refused until a move has
    // been played here.
    line_ = Line{line_.before, {}, false};
    return true;
}

bool RecordBuilder::endVariation() {
    if (open_.empty()) return false;
    // This restores the earlier spot too, so another variation on the same move can be opened
    // straight away.
    line_ = open_.back();
    open_.pop_back();
    return true;
}

std::unique_ptr<ChessModel> RecordBuilder::finish() {
    // The chain count includes the root, which is no ply, hence the minus one. It must be read
    // before model_ is moved from.
    model_->setMove_num(model_->getRoot()->getChainNum() - 1);
    return std::move(model_);
}

}  // namespace records
