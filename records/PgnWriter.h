#pragma once

#include <string>

#include "board/Parsed.h"
#include "records/ChessModel.h"
#include "records/Notation.h"

namespace records {

// A document as one PGN game: tags (Game, Event, Round, Red, Black, Result, ECCO, Title, FEN,
// Format), the root's comment, then the moves with their comments and variations. Moves are
// written in the chosen notation from the position, never copied from movestr, so every
// one of them is checked with the board rules first; an illegal one fails the whole text with
// an error naming the ply.
// Chinese moves are written in simplified characters, or in traditional ones when asked.
board::Parsed<std::string> writePgn(const ChessModel& model, Notation notation = Notation::Chinese,
                                    bool traditional = false);

}  // namespace records
