#pragma once

#include <string_view>

#include "board/BoardGrid.h"
#include "match/MatchTypes.h"

namespace match {

// What a game scene shows for its controller. The controller decides; the scene draws,
// plays and opens dialogs. Every call comes on the main thread.
class MatchView {
  public:
    virtual ~MatchView() = default;

    // The position after a change (all pieces).
    virtual void showPosition(const board::BoardGrid& grid, int sideToMove) = 0;
    // The last-move markers; the destination marker is also the selection.
    virtual void showMarkers(const Markers& markers) = 0;
    // The turn indicator: whose move it is.
    virtual void showTurn(int sideToMove) = 0;
    // The thinking sprite.
    virtual void showThinking(bool thinking) = 0;
    // Only called while sound is on.
    virtual void playSound(MoveSound sound) = 0;
    // The game is over: the scene opens its result dialog.
    virtual void showResult(const GameEnd& end) = 0;
    // The engine could not give a move; the game waits for undo or a new game.
    virtual void showEngineTrouble(std::string_view message) = 0;
    // A line for the debug log.
    virtual void log(std::string_view /*line*/) {}
};

}  // namespace match
