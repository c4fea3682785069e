/*
 * Runs one game between the user and the engine: it holds the board, turn and move history, checks
 * moves against the rules and builds the position text the engine reads. A user's move leads
 * through move_piece() to a judgement and then to a queued search. advance() starts that search on
 * a worker thread, polls for the answer and plays it after a delay, all on the caller's thread.
 * The worker shares only engine_ and m_iRunning, where 0 means no answer yet, a positive value is
 * a move and -1 means none was found. NewRound() comes first and resets everything.
 */
#include "match/MatchController.h"

#include <chrono>

#include "board/CGameConfig.h"
#include "board/Rules.h"
#include "engine/repetition.h"

namespace match {
namespace {

constexpr int kCells = board::kRows * board::kCols;
// The engine is asked once more after an answer that cannot be played.
constexpr int kMostAttempts = 2;

bool isSideOf(int side, board::PieceCode p) {
    return board::isPiece(p) && board::sideOf(p) == side;
}

// The end a judgement names, if any. `mover` made the last move; the other side is to move.
std::optional<GameEnd> endOf(const Judgement& j, const board::BoardGrid& grid, int toMove) {
    // Sides are 0 and 1, so subtracting from 1 gives the opponent here and wherever the turn
    // changes.
    const int mover = 1 - toMove;
    // A result of 1 means the side to move has lost; being in check or not tells checkmate from
    // stalemate.
    if (j.result == 1) {
        const EndReason why =
            board::inCheck(grid, toMove) ? EndReason::Checkmate : EndReason::Stalemate;
        return GameEnd{mover, why};
    }
    // SELF is the side to move and OPP the one that just moved; the offender loses. With toMove 1,
    // REP_EX_SELF_CHECKS makes side 0 the winner.
    switch (j.ruling) {
        case engine::REP_EX_SELF_CHASES:
            return GameEnd{mover, EndReason::PerpetualChase};
        case engine::REP_EX_SELF_CHECKS:
            return GameEnd{mover, EndReason::PerpetualCheck};
        case engine::REP_EX_OPP_CHASES:
            return GameEnd{toMove, EndReason::PerpetualChase};
        case engine::REP_EX_OPP_CHECKS:
            return GameEnd{toMove, EndReason::PerpetualCheck};
        case engine::REP_EX_EQUAL:
            return GameEnd{std::nullopt, EndReason::Repetition};
        case engine::RULE_NO_ATTACKERS:
            return GameEnd{std::nullopt, EndReason::NoAttackers};
        case engine::RULE_QUIET_MOVES:
            return GameEnd{std::nullopt, EndReason::QuietMoves};
        default:
            break;
    }
    // A draw the engine gives without naming its ruling.
    if (j.result == -1) return GameEnd{std::nullopt, EndReason::Repetition};
    return std::nullopt;
}

}  // namespace

MatchController::MatchController(std::unique_ptr<MatchEngine> engine, MatchView& view)
    : engine_(std::move(engine)), view_(view) {}

MatchController::~MatchController() {
    // The worker uses this object's members, and destroying a std::thread that is still joinable
    // ends the program, so it is joined here.
    stopSearch();
}

// --- a game -----------------------------------------------------------------------------

void MatchController::NewRound(const MatchSetup& setup) {
    // Must come before the state is replaced, as the old game's worker may still be using the
    // engine.
    stopSearch();
    setup_ = setup;
    left_ = false;
    history_.clear();
    board_ = setup.grid;
    // Any value other than black counts as red.
    turn_ = setup.sideToMove == board::kBlack ? board::kBlack : board::kRed;
    markers_ = {};
    result_.reset();
    searchAt_.reset();
    showAt_.reset();
    // Drops an answer that was already collected but still waiting to be shown, which stopSearch()
    // does not clear once the worker is joined.
    m_iRunning.store(0, std::memory_order_relaxed);
    attempts_ = 0;
    state_ = GameState::Playing;
    view_.showThinking(false);
    view_.showTurn(turn_);
    // Needs board_ and turn_ in place, because the text is made from both.
    ClearFen();
    ReAllocPieces();
    RefreshPosFlag();
    engine_->newGame();
    // A set-up position may already be over (a puzzle with no way out).
    if (const auto j = engine_->judge(GetFen(), setup_.level)) {
        if (const auto end = endOf(*j, board_, turn_)) {
            finish(*end);
            return;
        }
    }
    if (turn_ != setup_.userSide) queueSearch();
}

void MatchController::leave() {
    stopSearch();
    searchAt_.reset();
    showAt_.reset();
    left_ = true;
}

// --- input ------------------------------------------------------------------------------

bool MatchController::acceptsTaps() const {
    // The worker and searchAt_ tests hold even if the state says Playing; the user moves only when
    // no search is running or queued.
    return !left_ && state_ == GameState::Playing && !result_ && turn_ == setup_.userSide &&
           !worker_.joinable() && !searchAt_;
}

int MatchController::tapCell(int col, int row) {
    if (!acceptsTaps()) return -1;
    const int r = updateSelectPos(col, row);
    // Redrawn after refused taps too, so the view matches the board and markers whatever the
    // result.
    ReAllocPieces();
    RefreshPosFlag();
    // Only a played move gives a value above 0. If it ended the game, result_ is set and no search
    // follows.
    if (r > 0 && !result_ && turn_ != setup_.userSide) {
        attempts_ = 0;
        queueSearch();
    }
    return r;
}

// Returns -1 when nothing happens, 0 for a selection, 1 for a plain move, 2 for a capture and 3
// when either isJiang test holds afterwards, capture or not.
int MatchController::updateSelectPos(int col, int row) {
    if (!board::onBoard(col, row)) return -1;
    const int user = setup_.userSide;
    if (turn_ != user) return -1;
    // Read before the move, because afterwards this cell holds the moved piece and the capture
    // could not be told.
    const board::PieceCode p = board_[row][col];
    if (isSideOf(user, p)) {
        // Select it, or move the selection to it.
        markers_ = {std::nullopt, board::Cell{col, row}};
        return 0;
    }
    const std::optional<board::Cell> selected = markers_.destination;
    // The destination marker doubles as the selection. After an engine move it points at the
    // engine's piece, so this test keeps that from being taken as the user's choice.
    if (!selected || !isSideOf(user, board_[selected->row][selected->col])) return -1;
    const board::Move m{selected->col, selected->row, col, row};
    if (!legalFor(user, m)) return -1;  // the selection stays
    move_piece(m.fromCol, m.fromRow, m.toCol, m.toRow);
    const board::Rules rules(board_, turn_);
    if (rules.isJiangRed() || rules.isJiangBlack()) return 3;
    return p == board::kEmpty ? 1 : 2;
}

bool MatchController::canTakeBack() const {
    // During a search, or while its answer waits to be shown, a take-back would change the
    // position that answer was made for.
    if (left_ || worker_.joinable() || searchAt_ || showAt_) return false;
    if (state_ != GameState::Playing) return false;
    // The latest earlier position with the user to move: after one take-back or more.
    int side = turn_;
    for (std::size_t i = history_.size(); i > 0; --i) {
        side = 1 - side;
        if (side == setup_.userSide) return true;
    }
    return false;
}

bool MatchController::moveback_piece() {
    if (!canTakeBack()) return false;
    // Undoes moves until the user is to move: two after an engine reply, one if the engine never
    // answered. canTakeBack() has made sure the history does not run out first.
    do {
        const MoveAction m = history_.back();
        history_.pop_back();
        // The piece goes back before its target cell is refilled with what it captured.
        board_[m.fromRow][m.fromCol] = board_[m.toRow][m.toCol];
        board_[m.toRow][m.toCol] = m.captured;
        turn_ = 1 - turn_;
        // Marks the move just undone. The last one undone is the user's, so its target is now
        // empty or holds an engine piece and nothing counts as selected.
        markers_ = {board::Cell{m.fromCol, m.fromRow}, board::Cell{m.toCol, m.toRow}};
    } while (turn_ != setup_.userSide);
    view_.showTurn(turn_);
    result_.reset();
    attempts_ = 0;
    view_.showThinking(false);
    ReAllocPieces();
    RefreshPosFlag();
    // Must follow the loop, as the text is rebuilt from the shortened history.
    rebuildTextFromHistory();
    return true;
}

// --- time -------------------------------------------------------------------------------

void MatchController::advance(double seconds) {
    if (left_) return;
    // Time only moves forward; a negative step is ignored but due events are still handled.
    if (seconds > 0) now_ += seconds;
    if (searchAt_ && now_ >= *searchAt_) {
        searchAt_.reset();
        launchSearch();
    }
    // Polling at intervals keeps this thread from ever blocking on a running search.
    if (worker_.joinable() && now_ >= pollAt_) {
        pollAt_ = now_ + kPollInterval;
        pollAnswer();
    }
    if (showAt_ && now_ >= *showAt_) {
        showAt_.reset();
        processEvent(m_iRunning.load(std::memory_order_acquire));
    }
}

void MatchController::queueSearch() {
    // This state blocks taps and take-backs from now on, before the worker even exists.
    state_ = GameState::Thinking;
    view_.showThinking(true);
    searchAt_ = now_ + kSearchDelay;
}

void MatchController::launchSearch() {
    // Must be 0 before the thread starts; a leftover value would be read as this search's answer.
    m_iRunning.store(0, std::memory_order_relaxed);
    ++attempts_;
    pollAt_ = now_ + kPollInterval;
    // The worker gets its own copy of the text and so never reads the board or history.
    worker_ = std::thread(&MatchController::myAiThread, this, GetFen(), setup_.level);
}

int MatchController::myAiThread(std::string positionText, int level) {
    const engine::Move90 move = engine_->search(positionText, level);
    // Anything not positive becomes -1, since 0 would read as still searching and stopSearch()
    // would loop for ever.
    m_iRunning.store(move > 0 ? move : -1, std::memory_order_release);
    return 0;
}

void MatchController::stopSearch() {
    if (!worker_.joinable()) return;
    // A stop asked before the search began would be lost, so ask until it answers.
    while (m_iRunning.load(std::memory_order_acquire) == 0) {
        engine_->stop();
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    // The answer is in by now, so the join waits only for the thread to return.
    worker_.join();
    // The answer of a stopped search is thrown away.
    m_iRunning.store(0, std::memory_order_relaxed);
}

bool MatchController::isSearching() const {
    return worker_.joinable() && m_iRunning.load(std::memory_order_acquire) == 0;
}

void MatchController::pollAnswer() {
    const int answer = m_iRunning.load(std::memory_order_acquire);
    if (answer == 0) return;
    worker_.join();  // its last act was the store
    if (answer > 0) {
        // The move stays in m_iRunning during this pause and is read again by advance() when it is
        // time to play it.
        showAt_ = now_ + kShowDelay;
        return;
    }
    m_iRunning.store(0, std::memory_order_relaxed);
    // No answer can mean that there is no legal move or that the engine failed; only the first
    // ends the game.
    if (board::legalMoves(board_, turn_).empty()) {
        // Mate or stalemate the engine's judgement missed: the side to move has lost.
        const EndReason why =
            board::inCheck(board_, turn_) ? EndReason::Checkmate : EndReason::Stalemate;
        view_.showThinking(false);
        finish(GameEnd{1 - turn_, why});
        return;
    }
    engineGaveNothing("the engine found no move");
}

void MatchController::engineGaveNothing(std::string_view why) {
    view_.log(std::string(why) + " in " + GetFen());
    // launchSearch() counts the attempts: after the first failure 1 < 2 asks again, after the
    // second 2 < 2 is false and the game stops asking.
    if (attempts_ < kMostAttempts) {
        queueSearch();
        return;
    }
    // Nothing to play: the user takes back or starts again instead of waiting for ever.
    m_iRunning.store(0, std::memory_order_relaxed);
    // The turn is still the engine's, so taps stay refused, while a take-back is possible if the
    // user has moved before.
    state_ = GameState::Playing;
    view_.showThinking(false);
    view_.showEngineTrouble(kEngineTroubleText);
}

void MatchController::processEvent(engine::Move90 move) {
    if (left_) return;
    const std::optional<board::Move> m = decode(move);
    // The engine's answer passes the same legality test as a user's move, so a bad value cannot
    // reach the board.
    if (!m || !legalFor(turn_, *m)) {
        m_iRunning.store(0, std::memory_order_relaxed);
        engineGaveNothing("the rules refuse the engine's answer " + std::to_string(move));
        return;
    }
    move_piece(m->fromCol, m->fromRow, m->toCol, m->toRow);
    ReAllocPieces();
    RefreshPosFlag();
    view_.showThinking(false);
}

// --- moves ------------------------------------------------------------------------------

void MatchController::move_piece(int fromCol, int fromRow, int toCol, int toRow) {
    // Saved before the cell is overwritten; moveback_piece() and the rebuilding of the text both
    // depend on it.
    const board::PieceCode captured = board_[toRow][toCol];
    history_.push_back({fromCol, fromRow, toCol, toRow, captured});
    board_[toRow][toCol] = board_[fromRow][fromCol];
    board_[fromRow][fromCol] = board::kEmpty;
    markers_ = {board::Cell{fromCol, fromRow}, board::Cell{toCol, toRow}};
    turn_ = 1 - turn_;
    view_.showTurn(turn_);
    m_iRunning.store(0, std::memory_order_relaxed);
    // Set before judge(), which may change it to Over; the other way round a finished game would
    // run on.
    state_ = GameState::Playing;
    view_.showThinking(false);
    // A capture starts the text afresh from the new board, which needs the board and turn already
    // changed. Other moves are appended to the text.
    if (captured != board::kEmpty) {
        ClearFen();
    } else {
        AddMove(fromCol, fromRow, toCol, toRow);
    }
    judge(captured != board::kEmpty);
}

void MatchController::judge(bool captured) {
    // No worker runs at this point: taps are refused while one exists, and an engine move is
    // played only after its worker was joined.
    const std::optional<Judgement> j = engine_->judge(GetFen(), setup_.level);
    if (!j) view_.log("the engine refused the position " + GetFen());
    if (j) {
        if (const auto end = endOf(*j, board_, turn_)) {
            finish(*end);
            return;
        }
    }
    // Comes after the test for an end, so muting silences the move without hiding the result.
    if (muted_) return;
    const board::Rules rules(board_, turn_);
    if (rules.isJiangRed() || rules.isJiangBlack()) {
        view_.playSound(MoveSound::Danger);
    } else {
        view_.playSound(captured ? MoveSound::Eat : MoveSound::Go);
    }
}

void MatchController::finish(const GameEnd& end) {
    result_ = end;
    state_ = GameState::Over;
    // Draws end without a sound. judge() returns after calling this, so a winning move does not
    // also play its move sound.
    if (end.winner && !muted_) view_.playSound(MoveSound::Danger);
    view_.showResult(end);
}

bool MatchController::legalFor(int side, const board::Move& m) const {
    // The bounds are checked first because the next line indexes the board with the move.
    if (!board::onBoard(m) || side != turn_) return false;
    if (!isSideOf(side, board_[m.fromRow][m.fromCol])) return false;
    // The rules work on copies, so testing a move leaves the game's own board and turn as they
    // were.
    board::BoardGrid work = board_;
    int turn = turn_;
    const board::Rules rules(work, turn);
    return rules.isMoveable(m.fromCol, m.fromRow, m.toCol, m.toRow) &&
           !rules.isSuicideMove(m.fromCol, m.fromRow, m.toCol, m.toRow);
}

std::optional<board::Move> MatchController::decode(engine::Move90 move) const {
    if (move <= 0) return std::nullopt;
    // The quotient is the starting cell and the remainder the target, counted row by row. With
    // nine columns, 2569 is cell 10 to cell 9: column 1, row 1 to column 0, row 1.
    const int from = move / 256;
    const int to = move % 256;
    // Cells past the board are refused here, as the remainder can be as high as 255.
    if (from >= kCells || to >= kCells) return std::nullopt;
    return board::Move{from % board::kCols, from / board::kCols, to % board::kCols,
                       to / board::kCols};
}

// --- position text ----------------------------------------------------------------------

void MatchController::ClearFen() {
    fenPart_ = board::CGameConfig::MapToFan(board_) + " " +
               board::CGameConfig::CalcFanSuffix(turn_ == board::kBlack ? 1 : 0);
    movePart_ = " moves";
}

void MatchController::AddMove(int fromCol, int fromRow, int toCol, int toRow) {
    movePart_ += " " + board::CGameConfig::ConvertMove(fromCol, fromRow, toCol, toRow);
}

// The engine rules repetitions and the hundred-move draw on the moves since the last
// capture, so after a take-back the text again starts at the last capture still played.
void MatchController::rebuildTextFromHistory() {
    // With five moves and the last capture at the third, this becomes 3: three moves go into the
    // position and two are written as text. Without a capture it stays 0 and the text starts at
    // the set-up position.
    std::size_t lastCapture = 0;  // moves up to and including the last capture
    for (std::size_t i = history_.size(); i > 0; --i) {
        if (history_[i - 1].captured != board::kEmpty) {
            lastCapture = i;
            break;
        }
    }
    // Replayed from the set-up on a local copy, since board_ already includes the moves after the
    // capture.
    board::BoardGrid grid = setup_.grid;
    int turn = setup_.sideToMove == board::kBlack ? board::kBlack : board::kRed;
    for (std::size_t i = 0; i < lastCapture; ++i) {
        const MoveAction& m = history_[i];
        grid[m.toRow][m.toCol] = grid[m.fromRow][m.fromCol];
        grid[m.fromRow][m.fromCol] = board::kEmpty;
        // Followed along so that the suffix names the side to move after the last capture, not the
        // current one.
        turn = 1 - turn;
    }
    fenPart_ = board::CGameConfig::MapToFan(grid) + " " +
               board::CGameConfig::CalcFanSuffix(turn == board::kBlack ? 1 : 0);
    movePart_ = " moves";
    for (std::size_t i = lastCapture; i < history_.size(); ++i) {
        const MoveAction& m = history_[i];
        AddMove(m.fromCol, m.fromRow, m.toCol, m.toRow);
    }
}

// --- drawing ----------------------------------------------------------------------------

void MatchController::ReAllocPieces() {
    view_.showPosition(board_, turn_);
}

void MatchController::RefreshPosFlag() {
    view_.showMarkers(markers_);
}

}  // namespace match
