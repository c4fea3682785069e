#include <gtest/gtest.h>

#include "tools/tune/Layout.h"
#include "tools/tune/Spsa.h"

namespace {

using namespace tune;

// Rows every table keeps as it stands: no parameter may touch them.
TEST(TuneLayout, GivenRowsAndUnreachableSquaresAreNeverParameters) {
    const Layout layout = make_layout();
    const struct {
        TableId table;
        int row;
    } kept[] = {
        {PAWN_MID_ATTACKING, 1},
        {PAWN_MID_ATTACKING, 5},
        {PAWN_MID_ATTACKLESS, 1},
        {DEFENDER_THREATENED, 9},
        {DEFENDER_THREATENED, 8},
        {KNIGHT_MID, 8},
        {ROOK_MID, 1},
        {ROOK_END, 9},
        {CANNON_MID, 0},
    };
    for (const auto& k : kept)
        for (int file = 0; file < 9; ++file)
            EXPECT_EQ(layout.index[k.table][k.row][file], -1)
                << table_name(k.table) << " " << k.row;
    for (int row = 0; row < 10; ++row)
        for (int file = 0; file < 9; ++file) EXPECT_EQ(layout.index[KING_MID][row][file], -1);
    // A pawn never stands behind its river bank, nor off its files before it has crossed.
    for (const TableId t :
         {PAWN_MID_ATTACKING, PAWN_END_ATTACKING, PAWN_MID_ATTACKLESS, PAWN_END_ATTACKLESS}) {
        for (int row = 7; row < 10; ++row)
            for (int file = 0; file < 9; ++file) EXPECT_EQ(layout.index[t][row][file], -1);
        for (const int file : {1, 3, 5, 7}) {
            EXPECT_EQ(layout.index[t][5][file], -1);
            EXPECT_EQ(layout.index[t][6][file], -1);
        }
    }
    // The end-game cannon moves only on its palace block; the end-game knight keeps its
    // corners and its middle.
    for (int row = 0; row < 10; ++row)
        for (int file = 0; file < 9; ++file) {
            const bool block = row >= 3 && file >= 3 && file <= 5;
            EXPECT_EQ(layout.index[CANNON_END][row][file] >= 0, block) << row << " " << file;
        }
    EXPECT_EQ(layout.index[KNIGHT_END][0][0], -1);
    EXPECT_EQ(layout.index[KNIGHT_END][9][8], -1);
    EXPECT_EQ(layout.index[KNIGHT_END][4][4], -1);
}

// A parameter is a cell and its mirror image, and the current tables are symmetric, so
// writing the current values back changes nothing.
TEST(TuneLayout, ParametersAreMirroredCellsAndRoundTrip) {
    const Layout layout = make_layout();
    for (int t = 0; t < TABLE_COUNT; ++t)
        for (int row = 0; row < 10; ++row)
            for (int file = 0; file < 9; ++file)
                EXPECT_EQ(layout.index[t][row][file], layout.index[t][row][8 - file]);
    const auto grids = grids_with(layout, current_values(layout));
    for (int t = 0; t < TABLE_COUNT; ++t)
        EXPECT_EQ(grids[t], current_grid(static_cast<TableId>(t)))
            << table_name(static_cast<TableId>(t));
    // The engine's own set comes back from its grids, the threatless defenders included.
    const engine::PieceSquareTables tables = tables_from(grids);
    EXPECT_EQ(tables.ab_threatless, engine::ab_threatless);
    EXPECT_EQ(tables.r_mid, engine::r_mid);
    EXPECT_EQ(tables.c_end, engine::c_end);
}

// The shapes move only free cells, keep the files symmetric and stay inside the bounds.
TEST(TuneLayout, ShapesKeepFixedCellsSymmetryAndBounds) {
    const Layout layout = make_layout();
    const std::vector<double> zero(shapes().size(), 0.0);
    EXPECT_EQ(shaped_grids(layout, zero), grids_with(layout, current_values(layout)));
    const std::vector<double> large(shapes().size(), 40.0);
    const auto grids = shaped_grids(layout, large);
    for (int t = 0; t < TABLE_COUNT; ++t) {
        const Grid before = current_grid(static_cast<TableId>(t));
        for (int row = 0; row < 10; ++row)
            for (int file = 0; file < 9; ++file) {
                const int index = layout.index[t][row][file];
                const int cell = grids[t][row][file];
                EXPECT_EQ(cell, grids[t][row][8 - file]);
                if (index < 0) {
                    EXPECT_EQ(cell, before[row][file]) << table_name(static_cast<TableId>(t));
                } else {
                    EXPECT_GE(cell, layout.params[index].low);
                    EXPECT_LE(cell, layout.params[index].high);
                }
            }
    }
    EXPECT_EQ(grids[CANNON_END][5][4], 106);  // pushed against its upper bound
}

TEST(TuneLayout, GridTextIsTheTableSourcesInitializer) {
    Grid grid{};
    grid[0][0] = 7;
    grid[9][8] = 215;
    const std::string text = grid_text(grid);
    EXPECT_EQ(text.rfind("{{{7, 0, 0, 0, 0, 0, 0, 0, 0},\n", 0), 0u) << text;
    EXPECT_NE(text.find("{0, 0, 0, 0, 0, 0, 0, 0, 215}}}"), std::string::npos) << text;
}

}  // namespace
