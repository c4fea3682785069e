#pragma once

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "board/BoardGrid.h"
#include "engine/AIModel.h"
#include "match/MatchEngine.h"
#include "match/MatchTypes.h"
#include "match/MatchView.h"

namespace match {

// One game between the user and the engine on a board grid, for every scene that plays the
// engine. It turns taps on cells into a selection or a move checked with the board rules,
// keeps the history and the engine's position text, runs each engine search on a worker
// thread, shows the engine's answer after a short pause, takes moves back and ends the game
// with its true result. The owning scene draws what the view hears and routes taps, buttons
// and its frame clock here; the controller needs no screen.
//
// How a scene uses it:
//   MatchController game(std::make_unique<AIModelEngine>(), view);
//   game.setMuted(store says muted);
//   game.NewRound({grid, sideToMove, userSide, level});   // the engine moves first if it is
//                                                         // not the user's turn
//   every frame:        game.advance(dt);                 // starts searches, shows answers
//   a tap on a cell:    game.tapCell(col, row);           // ignored unless the user may move
//   the undo button:    game.moveback_piece();            // refused while the engine thinks
//   a dialog opens:     game.setState(GameState::Settings) ... setState(GameState::Playing)
//   the result dialog:  view.showResult(end); its button: game.setState(GameState::Playing)
//   before leaving:     game.leave();                     // stops and joins the search
// The destructor leaves too, so a scene that owns the controller may simply go.
class MatchController {
  public:
    // The answer slot is polled this often; the answer is shown this long after it is seen;
    // a search starts this long after the move before it, so that move is drawn first.
    static constexpr double kPollInterval = 0.1;
    static constexpr double kShowDelay = 0.8;
    static constexpr double kSearchDelay = 0.01;
    // What the user is told when the engine gives no usable move twice.
    static constexpr std::string_view kEngineTroubleText = "电脑未能走棋，请悔棋或开始新局";

    MatchController(std::unique_ptr<MatchEngine> engine, MatchView& view);
    ~MatchController();
    MatchController(const MatchController&) = delete;
    MatchController& operator=(const MatchController&) = delete;

    // --- a game -------------------------------------------------------------------------
    // Starts a game: stops a running search first, so no answer of the old game reaches the
    // new one. The state becomes Playing, or Thinking when the engine is to move.
    void NewRound(const MatchSetup& setup);
    // The same start again.
    void NewRound() { NewRound(setup_); }
    // The level of the searches from now on (1..8).
    void setLevel(int level) { setup_.level = level; }
    int level() const { return setup_.level; }
    void setMuted(bool muted) { muted_ = muted; }
    bool muted() const { return muted_; }
    // Stops and joins a running search and drops whatever was due; nothing happens any more
    // until the next NewRound.
    void leave();

    // --- input --------------------------------------------------------------------------
    // A tap on a grid cell: a selection or the user's move, then the redraw, then the
    // engine's search when the game goes on. Ignored (-1) unless the user may move now.
    // The result is updateSelectPos's.
    int tapCell(int col, int row);
    // -1 refused, 0 a piece selected, 1 a move to an empty cell, 2 a capture, 3 a move after
    // which a general is attacked.
    int updateSelectPos(int col, int row);
    // Takes back the moves since the user was last to move, the user's move included (so
    // usually the engine's reply and the user's move before it). Refused while the engine
    // thinks or its answer waits, and when no earlier position has the user to move; a
    // finished game goes on from the earlier position. True when it took something back.
    bool moveback_piece();
    bool canTakeBack() const;

    // --- time ---------------------------------------------------------------------------
    // The owner's frame clock, seconds since the last call: starts a due search, polls the
    // answer slot every kPollInterval and shows an answer kShowDelay after it was seen.
    void advance(double seconds);

    // --- the game's own operations ------------------------------------------------------
    // Applies a legal move of either side: history, board, markers, turn, position text,
    // the engine's judgement, sound, and the result when it ends the game.
    void move_piece(int fromCol, int fromRow, int toCol, int toRow);
    // Applies the engine's answer after checking it with the rules.
    void processEvent(engine::Move90 move);
    // The position text restarts from the board as it stands.
    void ClearFen();
    void AddMove(int fromCol, int fromRow, int toCol, int toRow);
    std::string GetFen() const { return fenPart_ + movePart_; }
    // Redraw the pieces, and the two markers.
    void ReAllocPieces();
    void RefreshPosFlag();

    // --- what the scene reads -----------------------------------------------------------
    GameState state() const { return state_; }
    // The scene's own states: its dialogs, and Playing when its result dialog closes.
    void setState(GameState state) { state_ = state; }
    const board::BoardGrid& grid() const { return board_; }
    int sideToMove() const { return turn_; }
    int userSide() const { return setup_.userSide; }
    int engineSide() const { return 1 - setup_.userSide; }
    const MatchSetup& setup() const { return setup_; }
    const Markers& markers() const { return markers_; }
    const std::vector<MoveAction>& history() const { return history_; }
    // Whether a tap may select or move now.
    bool acceptsTaps() const;
    // The end of the finished game, or nothing while it goes on.
    const std::optional<GameEnd>& result() const { return result_; }
    // A search runs on the worker and has not answered yet.
    bool isSearching() const;
    // The answer slot: 0 none, a move above 0, -1 no move.
    int answerSlot() const { return m_iRunning.load(std::memory_order_acquire); }

  private:
    void queueSearch();
    void launchSearch();
    void stopSearch();
    void pollAnswer();
    void engineGaveNothing(std::string_view why);
    void finish(const GameEnd& end);
    void judge(bool captured);
    void rebuildTextFromHistory();
    std::optional<board::Move> decode(engine::Move90 move) const;
    bool legalFor(int side, const board::Move& m) const;
    // The worker's body: the search's answer goes into the slot, -1 for none.
    int myAiThread(std::string positionText, int level);

    std::unique_ptr<MatchEngine> engine_;
    MatchView& view_;
    MatchSetup setup_;
    board::BoardGrid board_{};
    int turn_ = board::kRed;
    Markers markers_;
    std::vector<MoveAction> history_;
    std::string fenPart_;
    std::string movePart_;
    GameState state_ = GameState::NotLoaded;
    std::optional<GameEnd> result_;
    bool muted_ = false;
    bool left_ = false;

    // The worker and its answer slot. The worker stores the slot once, as the last thing it
    // does (release); the main thread reads it (acquire), so a seen answer carries the whole
    // search with it, and resets it only after joining.
    std::thread worker_;
    std::atomic<int> m_iRunning{0};
    double now_ = 0;
    std::optional<double> searchAt_;  // a search is queued for this time
    double pollAt_ = 0;
    std::optional<double> showAt_;  // the answer seen is shown at this time
    int attempts_ = 0;              // searches asked for the engine's current move
};

}  // namespace match
