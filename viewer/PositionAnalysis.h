#pragma once

#include <optional>
#include <span>
#include <string>

#include "board/PositionText.h"
#include "engine/Analysis.h"

namespace viewer {

// The engine's view of the position on show, deepening in the background while the user
// studies. One search at a time: a new position stops the search of the old one and waits for
// its threads before the next starts, and stop() (or the end of the object) does the same, so
// nothing of the engine runs once the viewer has moved on or gone.
class PositionAnalysis {
  public:
    // From this depth on a report is worth reading as the engine's opinion; before it the
    // line is a first guess.
    static constexpr int kSettledDepth = 8;

    // `threads`: 0 picks from the machine (half its cores, 1 to 4).
    explicit PositionAnalysis(int threads = 0);

    // Analyses `position` unless it is under analysis already from the same `input` (then
    // nothing changes). `input` is what the engine reads (analysisInput: the position with the
    // moves that led to it); empty, the position alone. False, with nothing running, for a
    // position the engine refuses.
    bool analyse(const board::Position& position, std::string input = {});
    // Stops and joins the search; the next analyse() starts afresh, whatever the position.
    void stop();

    bool running() const { return analysis_.running(); }
    // The position the reports are about, while there is one.
    const std::optional<board::Position>& position() const { return position_; }
    // What the engine was given for it.
    const std::string& input() const { return input_; }
    engine::AnalysisReport latest() const { return analysis_.latest(); }
    // The search has come far enough to be read, or has ended (a position without moves).
    bool settled() const;
    int threads() const { return threads_; }

  private:
    int threads_;
    engine::Analysis analysis_;
    std::optional<board::Position> position_;
    std::string input_;
};

// The text the engine analyses `position` from when it was reached from `start` by `moves`:
// the position the last capture left with the moves since, so the search knows the positions
// that came before and judges a repetition by the rules (no position before a capture can come
// again). Moves that do not replay to `position` give the position alone.
std::string analysisInput(const board::Position& start, std::span<const board::Move> moves,
                          const board::Position& position);

// --- what the viewer shows of a report ---------------------------------------------------------

// "深度 12  红方稍好 +35": the depth and the score for red in words and points; a forced win
// in moves ("红方3步杀"), or by the repetition rules ("红方胜（黑方长打）"). Empty before the
// first iteration.
std::string analysisScoreText(const engine::AnalysisReport& report);

// The best line in Chinese notation from `position`, at most `maxMoves` moves, each move
// checked with the rules: the text stops before a move they refuse.
std::string analysisLineText(const board::Position& position, std::span<const engine::Move90> line,
                             std::size_t maxMoves = 8);

// Red's part of the evaluation bar, 0..1: one half when even, towards 1 as red's score grows.
double redShare(const engine::AnalysisReport& report);

// The board move of a Move90 code; nothing for a code off the board.
std::optional<board::Move> move90ToBoard(engine::Move90 code);

}  // namespace viewer
