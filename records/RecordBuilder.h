#pragma once

#include <memory>
#include <string>
#include <vector>

#include "board/Parsed.h"
#include "board/PositionText.h"
#include "records/ChessModel.h"

namespace records {

// Builds a record document move by move from a start position, checking every move with the
// board rules and giving it its Chinese display text. Variations follow the usual record
// shape: beginVariation() goes back to the position before the last move, so the next move
// becomes an alternative to it, and endVariation() returns to where the line was.
//
// The tree has the links a record read from JSON has: an alternative's parent is the previous
// alternative, depth counts plies from the start, tree_id numbers nodes in creation order,
// child_num and brother_id count children and alternatives, and child_last is kept as addChild
// keeps it.
class RecordBuilder {
  public:
    explicit RecordBuilder(const board::Position& start = {board::startGrid(), board::kRed});

    // Header fields and anything else live on the document being built.
    ChessModel& model() { return *model_; }

    // Plays a move after the current position; refused (and nothing changed) when illegal.
    board::Parsed<MoveNode*> play(const board::Move& move);

    // Comment of the current node: the last move played, or the root before any move.
    void addComment(std::string_view text);

    // False when no move was played on the current line yet (nothing to be an alternative to).
    bool beginVariation();
    // False when no variation is open.
    bool endVariation();

    // Variations open around the current line.
    int nesting() const { return static_cast<int>(open_.size()); }

    const board::BoardGrid& grid() const { return line_.here.grid; }
    int turn() const { return line_.here.turn; }
    MoveNode* current() const { return line_.here.node; }
    // Plies played on the current line from the start position.
    int ply() const { return line_.here.node->getDepth(); }

    // The finished document; move_num is the length of the main line. The builder is spent.
    std::unique_ptr<ChessModel> finish();

  private:
    struct Spot {
        MoveNode* node = nullptr;
        board::BoardGrid grid{};
        int turn = board::kRed;
    };
    struct Line {
        Spot here;
        Spot before;  // the spot before the last move of this line
        bool hasBefore = false;
    };

    std::unique_ptr<ChessModel> model_;
    Line line_;
    std::vector<Line> open_;
    int nextTreeId_ = 1;
};

}  // namespace records
