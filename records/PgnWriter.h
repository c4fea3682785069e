#pragma once

#include <string>

#include "board/Parsed.h"
#include "records/ChessModel.h"
#include "records/Notation.h"
#include "records/TextEncoding.h"

namespace records {

// How a document is written as PGN.
struct PgnStyle {
    Notation notation = Notation::Chinese;
    // Chinese moves, and the words the writer adds itself (the 对 of a title made from the
    // players), in traditional characters. Always so for Big5, which has no simplified ones.
    bool traditional = false;
    // The encoding the text is meant for: a tag value or comment holding a character that
    // encoding has no code for fails the text, naming the field and the character.
    Encoding encoding = Encoding::Utf8;
};

// A document as one PGN game: tags (Game, Event, Round, Red, Black, Result, ECCO, Title, the
// document's other tags in their order, FEN, Format), the root's comment, then the moves with
// their comments and variations. Moves are written in the chosen notation from the position,
// never copied from movestr, so every one of them is checked with the board rules first; an
// illegal one fails the whole text with an error naming the ply. The text is UTF-8 whatever
// the target encoding; fromUtf8 of it then cannot fail.
board::Parsed<std::string> writePgn(const ChessModel& model, const PgnStyle& style = {});

}  // namespace records
