#include "tools/tune/Layout.h"

#include <cmath>
#include <sstream>

namespace tune {

namespace {

const engine::SquareTable& table_of(TableId t) {
    switch (t) {
        case KING_MID:
            return engine::k_mid;
        case PAWN_MID_ATTACKING:
            return engine::p_mid_attacking;
        case PAWN_END_ATTACKING:
            return engine::p_end_attacking;
        case PAWN_MID_ATTACKLESS:
            return engine::p_mid_attackless;
        case PAWN_END_ATTACKLESS:
            return engine::p_end_attackless;
        case DEFENDER_THREATENED:
            return engine::ab_threatened;
        case KNIGHT_MID:
            return engine::n_mid;
        case KNIGHT_END:
            return engine::n_end;
        case ROOK_MID:
            return engine::r_mid;
        case ROOK_END:
            return engine::r_end;
        case CANNON_MID:
            return engine::c_mid;
        default:
            return engine::c_end;
    }
}

struct Range {
    double low, high;
};

// Where a pawn can stand: from its side's river bank on, only on the five files it starts
// on until it has crossed (grid rows 5 and 6 are red's own half in front of its pieces).
bool pawn_square(int row, int file) {
    if (row >= 7) return false;
    if (row >= 5) return file % 2 == 0;
    return true;
}

void add(Layout& layout, TableId t, int row, int file, Range range) {
    layout.index[t][row][file] = layout.index[t][row][8 - file] =
        static_cast<int>(layout.params.size());
    layout.params.push_back({t, row, file, range.low, range.high});
}

// Every cell of the table a parameter except the rows listed (kept as they are).
void add_rows(Layout& layout, TableId t, std::initializer_list<int> kept, Range range) {
    for (int row = 0; row < 10; ++row) {
        bool keep = false;
        for (const int k : kept) keep = keep || k == row;
        if (keep) continue;
        for (int file = 0; file <= 4; ++file) add(layout, t, row, file, range);
    }
}

void add_pawns(Layout& layout, TableId t, std::initializer_list<int> kept) {
    for (int row = 0; row < 10; ++row) {
        bool keep = false;
        for (const int k : kept) keep = keep || k == row;
        if (keep) continue;
        for (int file = 0; file <= 4; ++file)
            if (pawn_square(row, file)) add(layout, t, row, file, {0, 160});
    }
}

}  // namespace

Layout make_layout() {
    Layout layout;
    for (auto& table : layout.index)
        for (auto& row : table) row.fill(-1);
    // The general's table is given whole.
    // Pawns: the rank before black's back rank and the river bank's rank are given for the
    // attacking middle game, the former for the attackless one.
    add_pawns(layout, PAWN_MID_ATTACKING, {1, 5});
    add_pawns(layout, PAWN_END_ATTACKING, {});
    add_pawns(layout, PAWN_MID_ATTACKLESS, {1});
    add_pawns(layout, PAWN_END_ATTACKLESS, {});
    // Defenders: the home rank and the palace centre are given; the other points are the
    // bishop's wing and centre points in front of the palace, the advisor's front corners and
    // the bishop's river-bank points.
    add(layout, DEFENDER_THREATENED, 7, 0, {0, 80});
    add(layout, DEFENDER_THREATENED, 7, 3, {0, 80});
    add(layout, DEFENDER_THREATENED, 7, 4, {0, 80});
    add(layout, DEFENDER_THREATENED, 5, 2, {0, 80});
    add_rows(layout, KNIGHT_MID, {8}, {60, 140});
    // The end-game knight runs from 88 in the corners to 100 in the middle.
    for (int row = 0; row < 10; ++row)
        for (int file = 0; file <= 4; ++file) {
            const bool corner = (row == 0 || row == 9) && file == 0;
            const bool middle = row >= 3 && row <= 6 && file >= 3;
            if (!corner && !middle) add(layout, KNIGHT_END, row, file, {88, 100});
        }
    add_rows(layout, ROOK_MID, {1}, {150, 280});
    add_rows(layout, ROOK_END, {9}, {150, 280});
    add_rows(layout, CANNON_MID, {0}, {70, 140});
    // The end-game cannon is 100 everywhere but on the three central files from two ranks
    // beyond the river back to its own back rank (grid rows 3 to 9), where it is 102 to 106.
    for (int row = 3; row <= 9; ++row)
        for (int file = 3; file <= 4; ++file) add(layout, CANNON_END, row, file, {102, 106});
    return layout;
}

const char* table_name(TableId t) {
    static const char* const names[TABLE_COUNT] = {
        "kKingMid",           "kPawnMidAttacking",  "kPawnEndAttacking",
        "kPawnMidAttackless", "kPawnEndAttackless", "kDefenderThreatened",
        "kKnightMid",         "kKnightEnd",         "kRookMid",
        "kRookEnd",           "kCannonMid",         "kCannonEnd"};
    return names[t];
}

Grid current_grid(TableId t) {
    const engine::SquareTable& table = table_of(t);
    Grid grid{};
    for (int r = 0; r < 10; ++r)
        for (int c = 0; c < 9; ++c) grid[r][c] = table[(r + 3) * 16 + c + 3];
    return grid;
}

std::vector<double> current_values(const Layout& layout) {
    std::vector<double> values;
    for (const Param& p : layout.params) {
        const Grid grid = current_grid(p.table);
        // The two wings of a cell agree in every table; their mean if one ever does not.
        values.push_back((grid[p.row][p.file] + grid[p.row][8 - p.file]) / 2.0);
    }
    return values;
}

std::array<Grid, TABLE_COUNT> grids_with(const Layout& layout, const std::vector<double>& values) {
    std::array<Grid, TABLE_COUNT> grids;
    for (int t = 0; t < TABLE_COUNT; ++t) grids[t] = current_grid(static_cast<TableId>(t));
    for (std::size_t i = 0; i < layout.params.size(); ++i) {
        const Param& p = layout.params[i];
        const int v = static_cast<int>(std::lround(values[i]));
        grids[p.table][p.row][p.file] = grids[p.table][p.row][8 - p.file] = v;
    }
    return grids;
}

Grid threatless_of(const Grid& threatened) {
    Grid grid{};
    for (int r = 0; r < 10; ++r)
        for (int c = 0; c < 9; ++c) grid[r][c] = threatened[r][c] != 0 ? threatened[r][c] - 20 : 0;
    return grid;
}

std::string grid_text(const Grid& grid) {
    std::ostringstream out;
    out << "{{";
    for (int r = 0; r < 10; ++r) {
        out << (r == 0 ? "{" : "  {");
        for (int c = 0; c < 9; ++c) out << grid[r][c] << (c < 8 ? ", " : "");
        out << (r < 9 ? "},\n" : "}}}");
    }
    return out.str();
}

engine::PieceSquareTables tables_from(const std::array<Grid, TABLE_COUNT>& grids) {
    const auto expand = [](const Grid& grid) {
        engine::SquareTable t{};
        for (int r = 0; r < 10; ++r)
            for (int c = 0; c < 9; ++c) t[(r + 3) * 16 + c + 3] = grid[r][c];
        return t;
    };
    return {expand(grids[KING_MID]),
            expand(grids[PAWN_MID_ATTACKING]),
            expand(grids[PAWN_END_ATTACKING]),
            expand(grids[PAWN_MID_ATTACKLESS]),
            expand(grids[PAWN_END_ATTACKLESS]),
            expand(grids[DEFENDER_THREATENED]),
            expand(threatless_of(grids[DEFENDER_THREATENED])),
            expand(grids[KNIGHT_MID]),
            expand(grids[KNIGHT_END]),
            expand(grids[ROOK_MID]),
            expand(grids[ROOK_END]),
            expand(grids[CANNON_MID]),
            expand(grids[CANNON_END])};
}

}  // namespace tune
