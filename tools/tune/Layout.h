#pragma once

#include <array>
#include <string>
#include <vector>

#include "engine/evaluate.h"

// Which entries of the piece-square tables the tuner may move. A parameter is one cell and its
// mirror image on the other wing (the files stay symmetric); the rows every table must keep
// as they are, the squares a piece can never stand on and the entries whose value is given as
// a shape (the end-game cannon's palace block, the end-game knight's corners and centre) are
// not parameters, or carry bounds.
namespace tune {

enum TableId : int {
    KING_MID,
    PAWN_MID_ATTACKING,
    PAWN_END_ATTACKING,
    PAWN_MID_ATTACKLESS,
    PAWN_END_ATTACKLESS,
    DEFENDER_THREATENED,  // the threatless table follows it, 20 lower on every point
    KNIGHT_MID,
    KNIGHT_END,
    ROOK_MID,
    ROOK_END,
    CANNON_MID,
    CANNON_END,
    TABLE_COUNT
};

// A table as its grid: 10 rows from black's back rank down, 9 files from the left.
using Grid = std::array<std::array<int, 9>, 10>;

struct Param {
    TableId table;
    int row;   // 0..9 from the top
    int file;  // 0..4: the file and its mirror 8 - file
    double low;
    double high;
};

struct Layout {
    std::vector<Param> params;
    // Parameter of each table cell, -1 where the cell stays fixed.
    std::array<std::array<std::array<int, 9>, 10>, TABLE_COUNT> index{};
};

// The cells the tuner may move, with their bounds.
Layout make_layout();

const char* table_name(TableId t);
// The engine's current table as a grid.
Grid current_grid(TableId t);
// The parameter values the current tables hold.
std::vector<double> current_values(const Layout& layout);
// The tables with the parameters set to `values` (rounded); fixed cells unchanged.
std::array<Grid, TABLE_COUNT> grids_with(const Layout& layout, const std::vector<double>& values);
// The threatless defender table that goes with a threatened one: 20 lower on every point.
Grid threatless_of(const Grid& threatened);
// A grid as the C++ initializer the engine's table source uses.
std::string grid_text(const Grid& grid);
// The engine's table set for these grids (the threatless defenders derived).
engine::PieceSquareTables tables_from(const std::array<Grid, TABLE_COUNT>& grids);

}  // namespace tune
