/*
 * Reads and writes positions and moves as text. Parsing a position fills the grid cell by cell,
 * then checks the material, then reads the side to move; the first problem found ends it with a
 * reason. Formatting hands the work to CGameConfig, whose letters must stay in step with the
 * letter switch here for text to survive a round trip.
 */
#include "board/PositionText.h"

#include <array>

#include "board/CGameConfig.h"
#include "board/Rules.h"

namespace board {
namespace {

PieceCode codeForLetter(char c) {
    switch (c) {
        case 'R':
            return kRedChariot;
        case 'N':
            return kRedHorse;
        case 'B':
            return kRedElephant;
        case 'A':
            return kRedAdvisor;
        case 'K':
            return kRedGeneral;
        case 'C':
            return kRedCannon;
        case 'P':
            return kRedSoldier;
        case 'r':
            return kBlackChariot;
        case 'n':
            return kBlackHorse;
        case 'b':
            return kBlackElephant;
        case 'a':
            return kBlackAdvisor;
        case 'k':
            return kBlackGeneral;
        case 'c':
            return kBlackCannon;
        case 'p':
            return kBlackSoldier;
        default:
            return kEmpty;
    }
}

// Pieces a side owns of each kind, in kind order.
constexpr std::array<int, 7> kMaxPerKind = {2, 2, 2, 2, 1, 2, 5};

// Returns an empty text when the pieces are acceptable, otherwise the reason. Each code indexes
// the counts directly, so the grid must hold only 0 to 14.
std::string checkMaterial(const BoardGrid& grid) {
    std::array<int, 15> count{};
    for (const auto& row : grid)
        for (PieceCode p : row) ++count[p];
    for (PieceCode p = 1; p <= 14; ++p)
        if (count[p] > kMaxPerKind[static_cast<int>(kindOf(p))])
            return std::string("too many pieces '") + fenLetter(p) + "'";
    if (count[kRedGeneral] != 1 || count[kBlackGeneral] != 1)
        return "each side needs exactly one general";
    // The counts are settled by now, so a failed search concerns where the general stands, not
    // whether it exists.
    if (!findGeneral(grid, kRed)) return "the red general is outside its palace";
    if (!findGeneral(grid, kBlack)) return "the black general is outside its palace";
    return {};
}

}  // namespace

Parsed<Position> parseFen(std::string_view text) {
    const std::size_t start = text.find_first_not_of(' ');
    if (start == std::string_view::npos) return Parsed<Position>::fail("empty position text");
    text.remove_prefix(start);
    // Without a blank this is npos, and the substr below then takes the whole text.
    const std::size_t blank = text.find(' ');
    const std::string_view field = text.substr(0, blank);

    Position pos;
    int row = 0;
    int col = 0;
    for (const char c : field) {
        if (c == '/') {
            // A row must be exactly full before its slash, so short rows are refused here rather
            // than padded.
            if (col != kCols)
                return Parsed<Position>::fail("row " + std::to_string(row + 1) + " has " +
                                              std::to_string(col) + " cells, not 9");
            if (++row >= kRows) return Parsed<Position>::fail("more than 10 rows");
            col = 0;
        } else if (c >= '1' && c <= '9') {
            // Digits only advance the column, leaving those cells as Position set them up. In
            // "4r4" the column goes 0, 4, 5, 9.
            col += c - '0';
            if (col > kCols)
                return Parsed<Position>::fail("row " + std::to_string(row + 1) +
                                              " has more than 9 cells");
        } else {
            const PieceCode code = codeForLetter(c);
            if (code == kEmpty)
                return Parsed<Position>::fail(std::string("unknown character '") + c + "'");
            // Checked before the write, because a full row leaves the column at 9, one past the
            // last cell.
            if (col >= kCols)
                return Parsed<Position>::fail("row " + std::to_string(row + 1) +
                                              " has more than 9 cells");
            pos.grid[row][col++] = code;
        }
    }
    // The last row has no slash to check it, so its length is tested here, along with the number
    // of rows.
    if (row != kRows - 1 || col != kCols)
        return Parsed<Position>::fail("the board field needs 10 rows of 9 cells");
    if (std::string error = checkMaterial(pos.grid); !error.empty())
        return Parsed<Position>::fail(std::move(error));

    // The side is optional: without it the turn keeps its default, as it does for "w" and "r".
    // Anything after the side field is ignored.
    if (blank != std::string_view::npos) {
        std::string_view rest = text.substr(blank);
        const std::size_t sideStart = rest.find_first_not_of(' ');
        if (sideStart != std::string_view::npos) {
            rest.remove_prefix(sideStart);
            const std::string_view side = rest.substr(0, rest.find(' '));
            if (side == "b")
                pos.turn = kBlack;
            else if (side != "w" && side != "r")
                return Parsed<Position>::fail("unknown side to move '" + std::string(side) + "'");
        }
    }
    return Parsed<Position>::ok(pos);
}

std::string formatFen(const Position& position) {
    return CGameConfig::MapToFan(position.grid) + " " +
           CGameConfig::CalcFanSuffix(position.turn == kBlack);
}

Parsed<Move> parseMove(std::string_view text) {
    if (text.size() != 4) return Parsed<Move>::fail("a move has four characters");
    // Characters out of range become -1, which the board check below refuses. "h2e2" gives column
    // 7, row 7 to column 4, row 7, since rank 9 is row 0.
    auto file = [](char c) { return c >= 'a' && c <= 'i' ? c - 'a' : -1; };
    auto rank = [](char c) { return c >= '0' && c <= '9' ? '9' - c : -1; };
    const Move m{file(text[0]), rank(text[1]), file(text[2]), rank(text[3])};
    if (!onBoard(m)) return Parsed<Move>::fail("bad move text '" + std::string(text) + "'");
    if (m.fromCol == m.toCol && m.fromRow == m.toRow)
        return Parsed<Move>::fail("a move must leave its square");
    // Only the form and the squares have been checked; whether the move is legal depends on a
    // grid, which is not consulted.
    return Parsed<Move>::ok(m);
}

// Gives an empty text when either square is off the board.
std::string formatMove(const Move& move) {
    return CGameConfig::ConvertMove(move.fromCol, move.fromRow, move.toCol, move.toRow);
}

}  // namespace board
