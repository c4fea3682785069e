#pragma once

#include "board/BoardGrid.h"
#include "platform/core/Geometry.h"

namespace app {

// What the scripted driver and the scene tests read from a scene that shows a board, so they
// can check the position and tap cells the way a person would, without reaching into the
// scene's members.
class BoardProbe {
  public:
    virtual ~BoardProbe() = default;
    // The position on show, as the board model holds it (row 0 is black's back rank).
    virtual board::BoardGrid gridOnShow() const = 0;
    // Whose turn the position on show is: 0 red, 1 black.
    virtual int sideOnShow() const = 0;
    // Where grid cell (col, row) is drawn, in world (design) coordinates. On a turned board
    // the cell is drawn elsewhere, and this says where.
    virtual platform::Vec2 cellCenterInWorld(int col, int row) const = 0;
};

}  // namespace app
