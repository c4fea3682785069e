/*
 * Decides which xiangqi moves are allowed, and applies or takes back moves on a grid its owner
 * keeps. Legality has two stages: isMoveable checks the piece's pattern, its blockers and the
 * colour on the destination, then isSuicideMove plays the move on a copy and asks isAimInAttack
 * whether the mover's general is hit. Rules::move and legalMoves run both stages, while move_piece
 * and revert check only the ranges of their arguments. Row 0 lies on black's side, so red soldiers
 * advance toward lower rows.
 */
#include "board/Rules.h"

#include <cstdlib>

namespace board {
namespace {

int sign(int v) {
    return (v > 0) - (v < 0);
}

// The fallback stands in for a cell off the board, so the caller chooses whether the edge counts
// as empty or as occupied.
PieceCode cellOr(const BoardGrid& grid, int col, int row, PieceCode fallback) {
    return onBoard(col, row) ? grid[row][col] : fallback;
}

// Attacking codes for isAimInAttack, by its side argument (1 red attacks, 0 black).
struct Attackers {
    PieceCode soldier, chariot, general, cannon, horse;
    int soldierRowStep;  // the row a soldier attacks from, relative to the square
};

// A red soldier steps to the next lower row, so it attacks a square from row + 1; for black the
// step is mirrored.
constexpr Attackers kRedAttackers{kRedSoldier, kRedChariot, kRedGeneral, kRedCannon, kRedHorse, +1};
constexpr Attackers kBlackAttackers{kBlackSoldier, kBlackChariot, kBlackGeneral,
                                    kBlackCannon,  kBlackHorse,   -1};

// Walks outward from the square and settles the matter at the second piece at the latest. The
// first piece hits if it is a chariot or a general, which is how facing generals count as an
// attack. The second hits only if it is a cannon, with the first as its screen: from (4, 0)
// downward, any other piece on (4, 3) and a red cannon on (4, 7) give true.
bool rayHits(const BoardGrid& grid, int col, int row, int dc, int dr, const Attackers& a) {
    int seen = 0;
    for (int c = col + dc, r = row + dr; onBoard(c, r); c += dc, r += dr) {
        const PieceCode p = grid[r][c];
        if (p == kEmpty) continue;
        ++seen;
        if (seen == 1 && (p == a.chariot || p == a.general)) return true;
        if (seen == 2) return p == a.cannon;
    }
    return false;
}

}  // namespace

std::optional<Cell> findGeneral(const BoardGrid& grid, int side) {
    const PieceCode general = side == kRed ? kRedGeneral : kBlackGeneral;
    // Only the nine palace cells are searched, so a general standing elsewhere is reported as
    // missing.
    const int firstRow = side == kRed ? 7 : 0;
    for (int row = firstRow; row < firstRow + 3; ++row)
        for (int col = 3; col <= 5; ++col)
            if (grid[row][col] == general) return Cell{col, row};
    return std::nullopt;
}

// Works backward from the square: it looks where each kind of attacker would have to stand.
// Advisors and elephants are left out, since they cannot reach the other side's palace.
bool isAimInAttack(const BoardGrid& grid, int col, int row, int attackingSide) {
    if (attackingSide != 0 && attackingSide != 1) return false;
    if (!onBoard(col, row)) return false;
    const Attackers& a = attackingSide == 1 ? kRedAttackers : kBlackAttackers;

    if (cellOr(grid, col - 1, row, kEmpty) == a.soldier ||
        cellOr(grid, col + 1, row, kEmpty) == a.soldier ||
        cellOr(grid, col, row + a.soldierRowStep, kEmpty) == a.soldier)
        return true;

    if (rayHits(grid, col, row, -1, 0, a) || rayHits(grid, col, row, +1, 0, a) ||
        rayHits(grid, col, row, 0, -1, a) || rayHits(grid, col, row, 0, +1, a))
        return true;

    // Horse cells with their legs: the leg is next to the horse on its two-step stride.
    struct HorseCell {
        int dr, dc, legDr, legDc;
    };
    // Offsets are relative to the attacked square. For the square (4, 2) the first entry means a
    // horse on (2, 1) whose leg is (3, 1).
    static constexpr HorseCell kHorseCells[] = {
        {-1, -2, -1, -1}, {-1, +2, -1, +1}, {-2, -1, -1, -1}, {-2, +1, -1, +1},
        {+1, -2, +1, -1}, {+1, +2, +1, +1}, {+2, -1, +1, -1}, {+2, +1, +1, +1}};
    for (const HorseCell& h : kHorseCells) {
        if (!onBoard(col + h.dc, row + h.dr)) continue;
        // An off-board leg would read as a chariot and so count as blocked, never as open.
        if (grid[row + h.dr][col + h.dc] == a.horse &&
            cellOr(grid, col + h.legDc, row + h.legDr, kRedChariot) == kEmpty)
            return true;
    }
    return false;
}

bool isSuicideMove(const BoardGrid& grid, int fromCol, int fromRow, int toCol, int toRow) {
    if (!onBoard(fromCol, fromRow) || !onBoard(toCol, toRow)) return false;
    const PieceCode moved = grid[fromRow][fromCol];
    if (!isPiece(moved)) return false;
    // The move is tried on a copy because a piece that leaves a line can expose the general just
    // as a general's own step can.
    BoardGrid after = grid;
    after[toRow][toCol] = moved;
    after[fromRow][fromCol] = kEmpty;
    const int side = sideOf(moved);
    const std::optional<Cell> general = findGeneral(after, side);
    // Without a general in its palace there is nothing to attack, so the move is not called
    // suicide.
    if (!general) return false;
    // The two numberings run opposite ways: a red mover is side 0, and its black attackers are
    // also 0 in isAimInAttack.
    return isAimInAttack(after, general->col, general->row, side == kRed ? 0 : 1);
}

// Rejects bad squares and captures of the mover's own colour before handing over to the test for
// the piece's kind. It does not look at the safety of the general; move and legalMoves add that.
bool Rules::isMoveable(int fromCol, int fromRow, int toCol, int toRow) const {
    if (!onBoard(fromCol, fromRow) || !onBoard(toCol, toRow)) return false;
    if (fromCol == toCol && fromRow == toRow) return false;
    const PieceCode target = at(toCol, toRow);
    if (!isValidCode(target)) return false;
    if (turn_ == kRed && isRedPiece(target)) return false;
    if (turn_ == kBlack && isBlackPiece(target)) return false;
    const PieceCode piece = at(fromCol, fromRow);
    if (!isPiece(piece)) return false;
    switch (kindOf(piece)) {
        case Kind::Chariot:
            return isCheMoveable(fromCol, fromRow, toCol, toRow, turn_);
        case Kind::Horse:
            return isMaMoveable(fromCol, fromRow, toCol, toRow, turn_);
        case Kind::Elephant:
            return isXiangMoveable(fromCol, fromRow, toCol, toRow, turn_);
        case Kind::Advisor:
            return isShiMoveable(fromCol, fromRow, toCol, toRow, turn_);
        case Kind::General:
            return isJiangMoveable(fromCol, fromRow, toCol, toRow, turn_);
        case Kind::Cannon:
            return isPaoMoveable(fromCol, fromRow, toCol, toRow, turn_);
        case Kind::Soldier:
            return isBingMoveable(fromCol, fromRow, toCol, toRow, turn_);
    }
    return false;
}

// Occupied cells strictly between two cells of one line, or -1 when not on one line.
int Rules::countBetween(int fromCol, int fromRow, int toCol, int toRow) const {
    if (fromCol != toCol && fromRow != toRow) return -1;
    const int dc = sign(toCol - fromCol);
    const int dr = sign(toRow - fromRow);
    int count = 0;
    // Both ends are left out: from (0, 9) to (0, 6) only rows 8 and 7 are read. Equal cells give
    // 0, the same as a clear path, so callers must rule them out themselves.
    for (int c = fromCol + dc, r = fromRow + dr; c != toCol || r != toRow; c += dc, r += dr)
        if (at(c, r) != kEmpty) ++count;
    return count;
}

bool Rules::isCheMoveable(int fromCol, int fromRow, int toCol, int toRow, int) const {
    if (!onBoard(fromCol, fromRow) || !onBoard(toCol, toRow)) return false;
    if (fromCol == toCol && fromRow == toRow) return false;
    return countBetween(fromCol, fromRow, toCol, toRow) == 0;
}

bool Rules::isMaMoveable(int fromCol, int fromRow, int toCol, int toRow, int) const {
    if (!onBoard(fromCol, fromRow) || !onBoard(toCol, toRow)) return false;
    const int dc = toCol - fromCol;
    const int dr = toRow - fromRow;
    // The leg is the neighbour along the longer stride. From (1, 9) to (2, 7) it is (1, 8), and a
    // piece there blocks the move.
    if (std::abs(dc) == 1 && std::abs(dr) == 2) return at(fromCol, fromRow + sign(dr)) == kEmpty;
    if (std::abs(dc) == 2 && std::abs(dr) == 1) return at(fromCol + sign(dc), fromRow) == kEmpty;
    return false;
}

bool Rules::isXiangMoveable(int fromCol, int fromRow, int toCol, int toRow, int side) const {
    if (!onBoard(fromCol, fromRow) || !onBoard(toCol, toRow)) return false;
    // Elephants may not cross the river: red's stay on rows 5 to 9, black's on rows 0 to 4.
    if (side == kRed && toRow <= 4) return false;
    if (side == kBlack && toRow >= 5) return false;
    if (std::abs(toCol - fromCol) != 2 || std::abs(toRow - fromRow) != 2) return false;
    // The midpoint must be empty: from (2, 9) to (4, 7) that is (3, 8).
    return at((fromCol + toCol) / 2, (fromRow + toRow) / 2) == kEmpty;
}

bool Rules::isShiMoveable(int fromCol, int fromRow, int toCol, int toRow, int side) const {
    if (!onBoard(fromCol, fromRow)) return false;
    if (!inPalace(side, toCol, toRow)) return false;
    return std::abs(toCol - fromCol) == 1 && std::abs(toRow - fromRow) == 1;
}

bool Rules::isJiangMoveable(int fromCol, int fromRow, int toCol, int toRow, int side) const {
    if (!onBoard(fromCol, fromRow)) return false;
    if (!inPalace(side, toCol, toRow)) return false;
    // One step along a row or column. Facing generals are not noticed here but by isSuicideMove.
    return std::abs(toCol - fromCol) + std::abs(toRow - fromRow) == 1;
}

bool Rules::isPaoMoveable(int fromCol, int fromRow, int toCol, int toRow, int side) const {
    if (!onBoard(fromCol, fromRow) || !onBoard(toCol, toRow)) return false;
    // Without a capture a cannon moves as a chariot does, over a clear path.
    if (at(toCol, toRow) == kEmpty) return isCheMoveable(fromCol, fromRow, toCol, toRow, side);
    if (fromCol == toCol && fromRow == toRow) return false;
    // A capture needs exactly one screen between cannon and target.
    return countBetween(fromCol, fromRow, toCol, toRow) == 1;
}

bool Rules::isBingMoveable(int fromCol, int fromRow, int toCol, int toRow, int side) const {
    if (!onBoard(fromCol, fromRow) || !onBoard(toCol, toRow)) return false;
    const int dc = toCol - fromCol;
    const int dr = toRow - fromRow;
    if (side == kRed) {
        // Before the river a red soldier can only go forward. From row 4 on it may also step
        // sideways, so from (4, 4) it reaches (3, 4), (5, 4) and (4, 3), but not (4, 5).
        if (fromRow >= 5) return dc == 0 && dr == -1;
        return std::abs(dc) + std::abs(dr) == 1 && toRow <= fromRow;
    }
    if (fromRow <= 4) return dc == 0 && dr == 1;
    return std::abs(dc) + std::abs(dr) == 1 && toRow >= fromRow;
}

bool Rules::isJiangRed() const {
    const std::optional<Cell> g = findGeneral(grid_, kRed);
    // The board:: prefix is needed because the member of the same name hides the free function,
    // which takes a grid.
    return g && board::isAimInAttack(grid_, g->col, g->row, 0);
}

bool Rules::isJiangBlack() const {
    const std::optional<Cell> g = findGeneral(grid_, kBlack);
    return g && board::isAimInAttack(grid_, g->col, g->row, 1);
}

bool Rules::move(int fromCol, int fromRow, int toCol, int toRow) {
    if (!isMoveable(fromCol, fromRow, toCol, toRow)) return false;
    if (isSuicideMove(fromCol, fromRow, toCol, toRow)) return false;
    return move_piece(fromCol, fromRow, toCol, toRow);
}

// Overwrites the destination, so a caller that wants to revert later must note the code there
// beforehand.
bool Rules::move_piece(int fromCol, int fromRow, int toCol, int toRow) {
    if (!onBoard(fromCol, fromRow) || !onBoard(toCol, toRow)) return false;
    grid_[toRow][toCol] = grid_[fromRow][fromCol];
    grid_[fromRow][fromCol] = kEmpty;
    turn_ = (turn_ + 1) % 2;
    return true;
}

// Undoes move_piece when given the same squares in the same order. For a move that took nothing,
// captured is kEmpty.
bool Rules::revert(int fromCol, int fromRow, int toCol, int toRow, PieceCode captured) {
    if (!onBoard(fromCol, fromRow) || !onBoard(toCol, toRow)) return false;
    if (!isValidCode(captured)) return false;
    grid_[fromRow][fromCol] = grid_[toRow][toCol];
    grid_[toRow][toCol] = captured;
    turn_ = (turn_ + 1) % 2;
    return true;
}

std::vector<Move> legalMoves(const BoardGrid& grid, int turn) {
    // Rules binds to non-const references, so it gets local copies that live as long as it does.
    BoardGrid work = grid;
    int side = turn;
    const Rules rules(work, side);
    std::vector<Move> moves;
    for (int fr = 0; fr < kRows; ++fr)
        for (int fc = 0; fc < kCols; ++fc) {
            const PieceCode p = grid[fr][fc];
            // isMoveable tests the colour of the destination, not of the origin, so the other
            // side's pieces are skipped here.
            if (!isPiece(p) || sideOf(p) != turn) continue;
            for (int tr = 0; tr < kRows; ++tr)
                for (int tc = 0; tc < kCols; ++tc)
                    if (rules.isMoveable(fc, fr, tc, tr) && !rules.isSuicideMove(fc, fr, tc, tr))
                        moves.push_back(Move{fc, fr, tc, tr});
        }
    return moves;
}

bool inCheck(const BoardGrid& grid, int turn) {
    const std::optional<Cell> g = findGeneral(grid, turn);
    return g && isAimInAttack(grid, g->col, g->row, turn == kRed ? 0 : 1);
}

}  // namespace board
