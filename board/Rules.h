#pragma once

#include <optional>
#include <vector>

#include "board/BoardGrid.h"

namespace board {

// Square of a side's general inside its palace, if there is one.
struct Cell {
    int col = 0;
    int row = 0;
    auto operator<=>(const Cell&) const = default;
};
std::optional<Cell> findGeneral(const BoardGrid& grid, int side);

// True when a piece of the attacking side attacks (col, row). Note the argument's
// convention: attackingSide 1 means red pieces attack, 0 black pieces; any other value
// answers false. Meant for a general's square (soldiers are taken to attack sideways, as
// they do once across the river); cells off the board are never read.
bool isAimInAttack(const BoardGrid& grid, int col, int row, int attackingSide);

// True when, after the move, the mover's own general would be attacked (facing generals
// included). The grid is not changed. A move with an empty or off-board origin answers false.
bool isSuicideMove(const BoardGrid& grid, int fromCol, int fromRow, int toCol, int toRow);

// The move rules over one owner's grid and side to move (0 red, 1 black). The owner keeps
// both; the rules only read and write cells inside the 10 x 9 board and refuse any
// coordinate off it or any piece code outside 1..14.
class Rules {
  public:
    Rules(BoardGrid& grid, int& turn) : grid_(grid), turn_(turn) {}

    static bool isRedPiece(PieceCode code) { return board::isRedPiece(code); }
    static bool isBlackPiece(PieceCode code) { return board::isBlackPiece(code); }

    // Movement and capture colour only, for the side to move.
    bool isMoveable(int fromCol, int fromRow, int toCol, int toRow) const;

    // Movement of one kind; side 0 red, 1 black.
    bool isCheMoveable(int fromCol, int fromRow, int toCol, int toRow, int side) const;
    bool isMaMoveable(int fromCol, int fromRow, int toCol, int toRow, int side) const;
    bool isXiangMoveable(int fromCol, int fromRow, int toCol, int toRow, int side) const;
    bool isShiMoveable(int fromCol, int fromRow, int toCol, int toRow, int side) const;
    bool isJiangMoveable(int fromCol, int fromRow, int toCol, int toRow, int side) const;
    bool isPaoMoveable(int fromCol, int fromRow, int toCol, int toRow, int side) const;
    bool isBingMoveable(int fromCol, int fromRow, int toCol, int toRow, int side) const;

    bool isAimInAttack(int col, int row, int attackingSide) const {
        return board::isAimInAttack(grid_, col, row, attackingSide);
    }
    bool isSuicideMove(int fromCol, int fromRow, int toCol, int toRow) const {
        return board::isSuicideMove(grid_, fromCol, fromRow, toCol, toRow);
    }

    bool isJiangRed() const;    // the red general is attacked
    bool isJiangBlack() const;  // the black general is attacked

    // Full legality test, then apply and pass the turn; false changes nothing.
    bool move(int fromCol, int fromRow, int toCol, int toRow);
    // Apply without tests and pass the turn; false (nothing changed) for cells off the board.
    bool move_piece(int fromCol, int fromRow, int toCol, int toRow);
    // Take back from -> to, giving the destination its captured code back; false (nothing
    // changed) for cells off the board or a captured code outside 0..14.
    bool revert(int fromCol, int fromRow, int toCol, int toRow, PieceCode captured);

    const BoardGrid& grid() const { return grid_; }
    int turn() const { return turn_; }

  private:
    PieceCode at(int col, int row) const { return grid_[row][col]; }
    int countBetween(int fromCol, int fromRow, int toCol, int toRow) const;

    BoardGrid& grid_;
    int& turn_;
};

// Every legal move of the side to move, in origin then destination order.
std::vector<Move> legalMoves(const BoardGrid& grid, int turn);

// True when the side to move is in check.
bool inCheck(const BoardGrid& grid, int turn);

}  // namespace board
