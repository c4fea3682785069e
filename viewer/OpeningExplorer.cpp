/*
 * Turns move statistics into display rows and remembers them under the position's FEN. A position
 * goes from show() to asked_, and answered() then moves it to answers_ or failed_. state(), rows()
 * and games() look up the position on show each time, so an answer for another position is stored
 * without disturbing them.
 */
#include "viewer/OpeningExplorer.h"

#include <cmath>

#include "board/Rules.h"
#include "records/Notation.h"

namespace viewer {
namespace {

int percent(int part, int whole) {
    // Each share is rounded on its own, so three may not add up to 100: one game of each result
    // gives 33, 33 and 33.
    return whole > 0 ? static_cast<int>(std::lround(100.0 * part / whole)) : 0;
}

bool legal(const board::Position& position, const board::Move& m) {
    if (!board::onBoard(m)) return false;
    // Rules plays the move on the grid and turn it is given, so it gets copies and the caller's
    // position stays as it was.
    board::BoardGrid grid = position.grid;
    int turn = position.turn;
    return board::Rules(grid, turn).move(m.fromCol, m.fromRow, m.toCol, m.toRow);
}

const std::vector<ExplorerRow> kNoRows;

}  // namespace

std::vector<ExplorerRow> explorerRows(const board::Position& position,
                                      std::span<const ExplorerMove> moves) {
    std::vector<ExplorerRow> rows;
    for (const ExplorerMove& m : moves) {
        // Dropping moves without games also keeps the divisions below from dividing by zero.
        if (m.games <= 0 || !legal(position, m.move)) continue;
        ExplorerRow row;
        row.move = m.move;
        row.moveText = records::chineseMoveText(position.grid, m.move);
        row.games = m.games;
        row.countText = std::to_string(m.games) + "局";
        row.shareText = "红" + std::to_string(percent(m.redWins, m.games)) + "% 和" +
                        std::to_string(percent(m.draws, m.games)) + "% 黑" +
                        std::to_string(percent(m.blackWins, m.games)) + "%";
        const float games = static_cast<float>(m.games);
        row.red = static_cast<float>(m.redWins) / games;
        row.draw = static_cast<float>(m.draws) / games;
        row.black = static_cast<float>(m.blackWins) / games;
        rows.push_back(std::move(row));
    }
    return rows;
}

// After true the caller must see that answered() is called, even on failure; until then the
// position stays in asked_ and show() returns false for it.
bool OpeningExplorer::show(const board::Position& position) {
    position_ = position;
    const std::string fen = board::formatFen(position);
    if (answers_.count(fen) != 0 || asked_.count(fen) != 0) return false;
    // Clearing the old failure makes state() say Waiting during the new try.
    failed_.erase(fen);
    asked_.insert(fen);
    return true;
}

void OpeningExplorer::answered(const board::Position& position,
                               std::optional<std::vector<ExplorerMove>> moves) {
    const std::string fen = board::formatFen(position);
    asked_.erase(fen);
    if (!moves) {
        failed_.insert(fen);
        return;
    }
    Known known;
    known.rows = explorerRows(position, *moves);
    // Sums only the rows that were kept, so games of refused moves do not count.
    for (const ExplorerRow& row : known.rows) known.games += row.games;
    answers_[fen] = std::move(known);
}

void OpeningExplorer::hide() {
    position_.reset();
}

std::string OpeningExplorer::fenOnShow() const {
    return position_ ? board::formatFen(*position_) : std::string();
}

const OpeningExplorer::Known* OpeningExplorer::known() const {
    const auto it = answers_.find(fenOnShow());
    return position_ && it != answers_.end() ? &it->second : nullptr;
}

OpeningExplorer::State OpeningExplorer::state() const {
    if (!position_) return State::Idle;
    if (const Known* k = known()) return k->rows.empty() ? State::NoGames : State::Shown;
    // With neither an answer nor a failure on record, the position counts as Waiting.
    return failed_.count(fenOnShow()) != 0 ? State::Failed : State::Waiting;
}

const std::vector<ExplorerRow>& OpeningExplorer::rows() const {
    const Known* k = known();
    // The shared empty list gives the returned reference something lasting to point to when there
    // is no answer.
    return k ? k->rows : kNoRows;
}

int OpeningExplorer::games() const {
    const Known* k = known();
    return k ? k->games : 0;
}

}  // namespace viewer
