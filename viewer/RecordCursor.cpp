/*
 * Keeps a record's line as rows and walks it by playing moves on, and taking them back from, the
 * document's own grid. The constructor lists the line and cuts it at the first refused move;
 * playForward and takeBackCurrent then do all the stepping, one row at a time, and jumps and
 * changes of alternative are built on them. The grid, position_ and the captured piece kept in
 * each row must agree, because a take-back relies on all three. Research moves go on a separate
 * stack above the row on show, and stepping, jumping and choosing are refused until it is closed.
 */
#include "viewer/RecordCursor.h"

#include <algorithm>

#include "viewer/RowText.h"

namespace viewer {
namespace {

using records::MoveNode;

// What a refused row says after its move.
constexpr const char* kRefusedMark = " ×";

constexpr Cell fromOf(const board::Move& m) {
    return {m.fromCol, m.fromRow};
}
constexpr Cell toOf(const board::Move& m) {
    return {m.toCol, m.toRow};
}

bool ownsSide(board::PieceCode code, int side) {
    return side == board::kRed ? board::isRedPiece(code) : board::isBlackPiece(code);
}

// A recorded move is played the way a person would play it: the piece must belong to the
// side to move, and the rules must allow the move.
bool playIfLegal(board::BoardGrid& grid, int& turn, const board::Move& m) {
    // On success the caller's grid and turn have moved on, which lets findRefusedFrom test row
    // after row on one copy.
    return ownsSide(grid[m.fromRow][m.fromCol], turn) &&
           board::Rules(grid, turn).move(m.fromCol, m.fromRow, m.toCol, m.toRow);
}

}  // namespace

// Climbs the parent links until it reaches the node that hangs directly from `before`. For
// alternatives A, B and C, starting at C passes B and stops at A with 2 steps, which is also C's
// index in the list. Running out of parents yields null.
const MoveNode* findFirstNode(const MoveNode& node, const MoveNode& before, std::size_t* steps) {
    // The first alternative hangs from the move before; each later one from the one before it.
    std::size_t count = 0;
    const MoveNode* n = &node;
    while (n != nullptr && n->getParent() != &before) {
        n = n->getParent();
        ++count;
    }
    if (steps != nullptr) *steps = count;
    return n;
}

std::optional<board::Move> boardMoveOf(const MoveNode& node) {
    const int from = records::recordMoveOrigin(node.getMove());
    const int to = records::recordMoveDestination(node.getMove());
    constexpr int kSquares = board::kRows * board::kCols;
    if (from >= kSquares || to >= kSquares) return std::nullopt;
    // Squares count along the rows, nine to a row: 64 becomes column 64 % 9 = 1 and row 64 / 9 =
    // 7.
    return board::Move{from % board::kCols, from / board::kCols, to % board::kCols,
                       to / board::kCols};
}

// Row 0 is the start and has no move to test, so the check begins at row 1.
RecordCursor::RecordCursor(records::ChessModel& doc)
    : doc_(doc), start_{doc.getMap(), doc.getTurn()}, input_(doc) {
    getTrunkListView(doc.getRoot(), std::nullopt);
    findRefusedFrom(1);
}

void RecordCursor::getTrunkListView(const MoveNode* node, std::optional<std::size_t> chosen) {
    for (bool first = true; node != nullptr; node = node->getChild_first(), first = false) {
        std::string text = numberedMove(*node);
        if (first && chosen) {
            // The count comes from variations_, so that list must still be the one `chosen`
            // indexes: the second of three reads " 3B". Other rows continue with a first child,
            // hence the fixed "A" below, where two later brothers give " 3A".
            text += " " + std::to_string(variations_.size()) + variationLetter(*chosen);
        } else if (const std::size_t k = ergodicBrother(*node); k >= 1) {
            text += " " + std::to_string(k + 1) + "A";
        }
        if (!node->getComment().empty()) text += " *";
        trunk_.push_back({node, std::move(text)});
    }
}

void RecordCursor::findRefusedFrom(std::size_t from) {
    refused_.reset();
    board::BoardGrid grid = doc_.getMap();
    int turn = doc_.getTurn();
    for (std::size_t row = from; row < trunk_.size(); ++row) {
        const auto m = boardMoveOf(*trunk_[row].node);
        if (m && playIfLegal(grid, turn, *m)) continue;
        // What follows a refused move would be played on a position the record never had.
        refused_ = row;
        // Keeps the refused row itself as the last one, so lastRow() is the row before it.
        trunk_.resize(row + 1);
        trunk_[row].text += kRefusedMark;
        return;
    }
}

bool RecordCursor::playForward() {
    Row& row = trunk_[position_ + 1];
    const auto m = boardMoveOf(*row.node);
    if (!m) return false;
    // The move is tried on a copy first, so a refusal leaves the document's grid, position_ and
    // the markers untouched.
    board::BoardGrid grid = doc_.getMap();
    int turn = doc_.getTurn();
    if (!playIfLegal(grid, turn, *m)) return false;
    // Must be read before the move overwrites the square; takeBackCurrent passes it to revert.
    row.captured = doc_.getMap()[m->toRow][m->toCol];
    doc_.move(m->fromCol, m->fromRow, m->toCol, m->toRow);
    ++position_;
    input_.setMarkers({toOf(*m), fromOf(*m)});
    return true;
}

Input RecordCursor::stepForward() {
    if (researching_ || position_ >= lastRow()) return Input::Refused;
    if (!playForward()) {
        // Found refused only now (the line was checked when it was listed): end it here.
        findRefusedFrom(position_ + 1);
        return Input::Refused;
    }
    // playForward has already advanced position_, so this is the row just played.
    return moveOutcome(doc_, trunk_[position_].captured);
}

// Needs position_ above 0, since row 0 has no move to take back; the callers check this.
void RecordCursor::takeBackCurrent() {
    const Row& row = trunk_[position_];
    if (const auto m = boardMoveOf(*row.node)) {
        doc_.revert(m->fromCol, m->fromRow, m->toCol, m->toRow, row.captured);
        // The piece stands where it came from; the marker shows where it had gone.
        input_.setMarkers({fromOf(*m), toOf(*m)});
    }
    --position_;
}

bool RecordCursor::stepBack() {
    if (researching_ || position_ == 0) return false;
    takeBackCurrent();
    return true;
}

Markers RecordCursor::forwardMarkers(std::size_t row) const {
    const auto m = boardMoveOf(node(row));
    if (!m) return {};
    return {toOf(*m), fromOf(*m)};
}

void RecordCursor::jumpTo(std::size_t row) {
    if (researching_) return;
    const std::size_t target = std::min(row, lastRow());
    while (position_ > target) takeBackCurrent();
    while (position_ < target && playForward()) {
    }
    // Going back leaves the markers reversed, with the origin first, so they are set again as if
    // the row had just been played. At row 0 no move leads there and they stay as they are.
    if (position_ > 0) input_.setMarkers(forwardMarkers(position_));
}

void RecordCursor::clearVariations() {
    variations_.clear();
    chosen_ = 0;
}

void RecordCursor::refreshVariations() {
    clearVariations();
    variationsRow_ = position_;
    if (position_ == 0) {
        getVarListView(&current());
        return;
    }
    const MoveNode* before = trunk_[position_ - 1].node;
    const MoveNode& shown = current();
    // No later brother and a parent that is the previous move mean a sole move, so the list stays
    // empty. The last of several also lacks a brother, but its parent is the alternative before
    // it.
    if (shown.getBrother() == nullptr && shown.getParent() == before) return;
    std::size_t steps = 0;
    if (const MoveNode* first = findFirstNode(shown, *before, &steps)) {
        chosen_ = steps;
        getVarListView(first);
    }
}

bool RecordCursor::hasAlternatives() const {
    if (position_ == 0) return false;
    const MoveNode& shown = current();
    return shown.getBrother() != nullptr || shown.getParent() != trunk_[position_ - 1].node;
}

void RecordCursor::getVarListView(const MoveNode* first) {
    for (const MoveNode* n = first; n != nullptr && variations_.size() < kMaxVariationRows;
         n = n->getBrother()) {
        variations_.push_back(n);
    }
}

std::string RecordCursor::variationText(std::size_t i) const {
    return variationRowText(*variations_[i], i);
}

std::optional<std::size_t> RecordCursor::chooseVariation(std::size_t i) {
    if (researching_ || i >= variations_.size()) return std::nullopt;
    // The list belongs to its row even when the cursor has moved on since (auto-play does not
    // refresh it) or stopped short of it (a refused alternative): stand before that row.
    const std::size_t row = variationsRow_;
    const std::size_t before = row == 0 ? 0 : row - 1;
    while (position_ > before) takeBackCurrent();
    while (position_ < before && playForward()) {
    }
    if (position_ != before) return std::nullopt;
    // Cut only after the take-backs above, which need the old rows and their captured pieces. With
    // a list made for row 5 and the cursor on 9, the cursor returns to 4, rows 0 to 4 stay and the
    // chosen line is appended from row 5. The grid then stands before row 5, as findRefusedFrom
    // requires.
    trunk_.resize(row);
    getTrunkListView(variations_[i], i);
    chosen_ = i;
    findRefusedFrom(std::max<std::size_t>(row, 1));
    if (row > 0 && row <= lastRow()) playForward();
    return row;
}

void RecordCursor::beginResearch() {
    if (researching_) return;
    researching_ = true;
    research_.clear();
    beforeResearch_ = markers();
}

Input RecordCursor::researchTap(Cell cell) {
    if (!researching_) return Input::Refused;
    const Input result = input_.updateSelectPos(cell);
    // Taps that only select are not stored; takeBack expects one entry per move made on the grid.
    if (isMove(result)) research_.push_back(input_.lastMove());
    return result;
}

Input RecordCursor::researchMove(const board::Move& move) {
    if (!researching_) return Input::Refused;
    const Input result = input_.play(move);
    if (isMove(result)) research_.push_back(input_.lastMove());
    return result;
}

bool RecordCursor::takeBack(bool all) {
    if (!researching_ || research_.empty()) return false;
    do {
        // Copied because pop_back destroys the entry. Moves are undone newest first, so each
        // revert meets the position its move produced.
        const PlayedMove played = research_.back();
        research_.pop_back();
        const board::Move& m = played.move;
        doc_.revert(m.fromCol, m.fromRow, m.toCol, m.toRow, played.captured);
        input_.setMarkers({fromOf(m), toOf(m)});
    } while (all && !research_.empty());
    return true;
}

void RecordCursor::endResearch() {
    if (!researching_) return;
    // Has to run while researching_ is still true, or takeBack would refuse. It also changes the
    // markers, so the saved ones are restored after it.
    takeBack(true);
    input_.setMarkers(beforeResearch_);
    researching_ = false;
}

std::vector<board::Move> RecordCursor::movesOnShow() const {
    std::vector<board::Move> moves;
    moves.reserve(position_ + research_.size());
    for (std::size_t row = 1; row <= position_; ++row) {
        if (const auto m = boardMoveOf(*trunk_[row].node)) moves.push_back(*m);
    }
    for (const PlayedMove& played : research_) moves.push_back(played.move);
    return moves;
}

}  // namespace viewer
