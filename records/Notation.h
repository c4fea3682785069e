#pragma once

#include <string>
#include <string_view>

#include "board/BoardGrid.h"
#include "board/Parsed.h"

namespace records {

// Move text in the notations Xiangqi records are written in, always worked out from the
// position before the move (the same move reads differently when a twin stands on its file).
//
// Chinese notation, as written: piece, file, 进/退/平, file or steps. Red counts files from its
// right in Chinese numerals, black from its right in full-width digits: "炮二平五", "马８进７".
// Pieces use the simplified characters 车马相仕帅炮兵 / 车马象士将炮卒. Two pieces of a kind on one
// file are told apart as 前/后 in place of the file ("前炮进一"), three soldiers as 前/中/后, four
// or five as 一二三四五 from the front. When soldiers stand two or more on two files, those on
// both files are numbered together, files from the mover's right and each file front to back
// ("四兵进一"). Advisors and elephants never need this.
std::string chineseMoveText(const board::BoardGrid& grid, const board::Move& move);

// The same move text in traditional characters (車馬帥將進後), as Big5 files need.
std::string traditionalMoveText(std::string_view chineseText);

// WXF notation: "C2=5", "H8+7", "C++1" (front cannon), "R-=4" (rear chariot), "15=6" (first of
// several soldiers on file 5, also where soldiers stand two or more on two files: "26=5").
std::string wxfMoveText(const board::BoardGrid& grid, const board::Move& move);

// Reading is lenient as real files need: traditional or simplified characters
// (車馬傌俥帥將砲進後…), ASCII, full-width or Chinese digits for either side, full-width WXF
// letters, front and rear ahead of the WXF letter too ("+C+1"), soldiers on two files named by
// 前/后 and their file ("后五进一"), and a piece named by its file even where 前/后 was due, as
// long as exactly one legal move fits. Every answer is a legal move of the side to move; the error
// says why there is none.
board::Parsed<board::Move> parseChineseMove(const board::BoardGrid& grid, int turn,
                                            std::string_view text);
board::Parsed<board::Move> parseWxfMove(const board::BoardGrid& grid, int turn,
                                        std::string_view text);
// Coordinates "h2e2", also "H2-E2".
board::Parsed<board::Move> parseIccsMove(const board::BoardGrid& grid, int turn,
                                         std::string_view text);

enum class Notation { Iccs, Wxf, Chinese };
// Which notation a move text is written in, from its characters alone.
Notation guessNotation(std::string_view text);
board::Parsed<board::Move> parseMoveText(const board::BoardGrid& grid, int turn,
                                         std::string_view text, Notation notation);

}  // namespace records
