#pragma once

#include <string>
#include <string_view>

#include "board/BoardGrid.h"
#include "board/Parsed.h"

namespace board {

// A position read from FEN text: the grid and the side to move (0 red, 1 black).
struct Position {
    BoardGrid grid{};
    int turn = kRed;
    bool operator==(const Position&) const = default;
};

// Reads a FEN board field and an optional side field ("w"/"r" red, "b" black; the other
// fields are ignored). Refuses text that does not describe a real position: rows that are not
// 10 of exactly 9 cells, unknown letters, not exactly one general per side inside its palace,
// or more pieces of a kind than a side owns.
Parsed<Position> parseFen(std::string_view text);

// The board field and the side suffix joined by a blank, as the engine reads them.
std::string formatFen(const Position& position);

// Reads a four-character coordinate move such as "h2e2".
Parsed<Move> parseMove(std::string_view text);

// Writes a move as four characters ("h2e2").
std::string formatMove(const Move& move);

}  // namespace board
