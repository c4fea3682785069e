#pragma once

#include <optional>

#include "board/BoardGrid.h"
#include "board/Rules.h"

// The vocabulary of a game between the user and the engine, shared by the controller, the
// scenes that own one and their tests. Nothing here needs a screen.
namespace match {

// What a game scene is doing, as one int: the scenes check it before they act on a tap.
enum class GameState : int {
    NotLoaded = -1,  // no position yet (a puzzle still on its way)
    Playing = 0,     // the user's buttons and taps are accepted
    Settings = 1,    // the settings dialog is open
    Choosing = 2,    // a choice popup of the settings dialog is open
    Over = 3,        // the result dialog is open
    Thinking = 5,    // the engine searches, or its answer waits to be shown
};

// One move of a game's history, with what it captured (0 for none).
struct MoveAction {
    int fromCol = 0;
    int fromRow = 0;
    int toCol = 0;
    int toRow = 0;
    board::PieceCode captured = board::kEmpty;
    friend bool operator==(const MoveAction&, const MoveAction&) = default;
};

// The two last-move markers. The destination marker is also the user's selection: a
// selected piece shows the destination marker and no origin.
struct Markers {
    std::optional<board::Cell> origin;
    std::optional<board::Cell> destination;
    friend bool operator==(const Markers&, const Markers&) = default;
};

// The sound a move makes.
enum class MoveSound { Go, Eat, Danger };

// Why a game ended.
enum class EndReason {
    Checkmate,       // the side to move is in check with no move out of it
    Stalemate,       // the side to move has no move at all, which loses too
    PerpetualCheck,  // a repeated position: one side checked throughout
    PerpetualChase,  // a repeated position: one side chased the same piece throughout
    Repetition,      // the same position came back five times with equal conduct
    NoAttackers,     // neither side has a chariot, horse, cannon or soldier left
    QuietMoves,      // a hundred moves without a capture
};

// The end of a game: who won (board::kRed or board::kBlack; none for a draw) and why.
struct GameEnd {
    std::optional<int> winner;
    EndReason reason = EndReason::Checkmate;
    friend bool operator==(const GameEnd&, const GameEnd&) = default;
};

// How a game starts: the position, the side to move, the side the user plays and the engine's
// strength. The engine moves first when the side to move is not the user's.
struct MatchSetup {
    board::BoardGrid grid = board::startGrid();
    int sideToMove = board::kRed;
    int userSide = board::kRed;
    int level = 4;
};

}  // namespace match
