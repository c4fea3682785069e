#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "board/PositionText.h"
#include "records/ChessModel.h"
#include "viewer/BoardInput.h"

namespace viewer {

// Where the viewer stands in one record: the line on show (the trunk: the start, then one row
// per move), the position on that line, the alternatives to the move on show, the last-move
// markers, and research moves of the user's own on top of it. It plays every move on the
// document's grid with the board rules, so the grid is always the position on show.
//
// A recorded move that the rules refuse ends the line there: the rows before it can be
// reached, the refused row is listed (and says so) but never played, and nothing after it is
// listed, so the board never shows a position that is not the record's.
class RecordCursor {
  public:
    // `doc` must have a playable board and a root (openRecord checks both); it stays the
    // caller's and must outlive the cursor. The document's grid is taken as the start.
    explicit RecordCursor(records::ChessModel& doc);

    // --- the line on show ---------------------------------------------------------------------
    std::size_t rowCount() const { return trunk_.size(); }
    const records::MoveNode& node(std::size_t row) const { return *trunk_[row].node; }
    const std::string& rowText(std::size_t row) const { return trunk_[row].text; }
    std::size_t position() const { return position_; }
    const records::MoveNode& current() const { return node(position_); }
    // The row whose move the rules refuse (always the last row), or none.
    std::optional<std::size_t> refusedRow() const { return refused_; }
    // The furthest row that can be shown.
    std::size_t lastRow() const { return refused_ ? *refused_ - 1 : trunk_.size() - 1; }
    bool atEnd() const { return position_ == lastRow(); }

    // --- stepping -----------------------------------------------------------------------------
    // One move forward; Refused at the end of what can be shown.
    Input stepForward();
    // One move back; false at the start.
    bool stepBack();
    // To a row of the line (past the last row that can be shown: to that one), with the
    // markers on the move that leads there.
    void jumpTo(std::size_t row);

    // --- alternatives -------------------------------------------------------------------------
    // Lists the alternatives to the move on show (none when it has none), the one on show
    // chosen. At the start the list holds the start row.
    void refreshVariations();
    // Whether the move on show is one of several alternatives.
    bool hasAlternatives() const;
    void clearVariations();
    std::size_t variationCount() const { return variations_.size(); }
    const records::MoveNode& variation(std::size_t i) const { return *variations_[i]; }
    std::string variationText(std::size_t i) const;
    std::size_t chosenVariation() const { return chosen_; }
    // Puts alternative i on show in place of the move the list was made for, with its own
    // continuation as the rest of the line, and shows the position after it. Answers that row
    // (the first that changed); the list of alternatives stays. Nothing happens for an index
    // that is not listed. A refused alternative leaves the cursor on the row before it.
    std::optional<std::size_t> chooseVariation(std::size_t i);

    // --- markers ------------------------------------------------------------------------------
    const Markers& markers() const { return input_.markers(); }
    void clearMarkers() { input_.setMarkers({}); }

    // --- research: moves of the user's own from the position on show ---------------------------
    void beginResearch();
    bool inResearch() const { return researching_; }
    // A tap on a grid cell: select, or move by the rules.
    Input researchTap(Cell cell);
    // A whole research move at once (a move chosen from a list rather than tapped).
    Input researchMove(const board::Move& move);
    // Takes back the last research move, or all of them; false when there was none.
    bool takeBack(bool all);
    std::size_t researchMoves() const { return research_.size(); }
    // Takes every research move back and shows the markers as they were before.
    void endResearch();

    // Where the record starts, and the moves from there to the position on show: the line's
    // up to the row on show, then the research moves.
    const board::Position& start() const { return start_; }
    std::vector<board::Move> movesOnShow() const;

  private:
    struct Row {
        const records::MoveNode* node;
        std::string text;
        board::PieceCode captured = board::kEmpty;  // set each time the move is played
    };

    // Appends node's line (it and its first children) to the trunk. With a chosen index the
    // first row says which of the listed alternatives it is.
    void getTrunkListView(const records::MoveNode* node, std::optional<std::size_t> chosen);
    // Lists `first` and its later alternatives.
    void getVarListView(const records::MoveNode* first);
    // Finds the first refused row at or after `from`, playing on a copy of the grid, which
    // must be the position before that row.
    void findRefusedFrom(std::size_t from);
    bool playForward();
    void takeBackCurrent();
    Markers forwardMarkers(std::size_t row) const;

    records::ChessModel& doc_;
    board::Position start_;
    BoardInput input_;
    std::vector<Row> trunk_;
    std::size_t position_ = 0;
    std::optional<std::size_t> refused_;
    std::vector<const records::MoveNode*> variations_;
    std::size_t chosen_ = 0;
    std::size_t variationsRow_ = 0;  // the row whose alternatives are listed

    bool researching_ = false;
    std::vector<PlayedMove> research_;
    Markers beforeResearch_;
};

// The first of the alternatives `node` belongs to, when the move before them is `before`
// (null when node does not follow it), and how many alternatives come before node.
const records::MoveNode* findFirstNode(const records::MoveNode& node,
                                       const records::MoveNode& before, std::size_t* steps);

// The board move of a node's record move; nothing when either square is off the board.
std::optional<board::Move> boardMoveOf(const records::MoveNode& node);

}  // namespace viewer
