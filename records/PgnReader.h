#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "board/Parsed.h"
#include "records/ChessModel.h"

namespace records {

using PgnTag = RecordTag;

// One game of a PGN file: its tags and its move text, not yet read.
struct PgnGame {
    std::vector<PgnTag> tags;
    std::string movetext;
    int line = 0;  // 1-based line of the file where the game starts
    // What stood after the moves up to the next game (a footer, a web address): never moves.
    std::string trailer;
    int trailerLine = 0;
    // Why the tag section cannot be read (a tag left open), naming the line; empty when sound.
    std::string error;

    // The value of the first tag of that name, or empty.
    std::string_view tag(std::string_view name) const;
    // How the game is named in messages: its number and its Id, Event or players.
    std::string label(int number) const;
};

// Splits UTF-8 PGN text into games. A game is its tag pairs followed by move text; a tag line
// after move text starts the next game. The moves end at the game's result (outside comments
// and variations), or at a blank line followed by text that cannot be moves; the rest up to
// the next tags is the game's trailer. A tag line that is not closed on its own line (its value
// runs onto the next) marks its game as broken without splitting it in two.
std::vector<PgnGame> splitPgn(std::string_view text);

// A game read into a record document, with what the document does not keep.
struct PgnGameRead {
    std::unique_ptr<ChessModel> model;
    std::vector<std::string> warnings;
};

// Reads one game into a record document: the header fields from the tags (Event, Red, Black,
// Result, ECCO, Round, Title; FEN for the start position), every other tag in the document's
// tags, comments in braces or after ';', variations in parentheses, moves in ICCS, WXF or
// Chinese notation ([Format "ICCS"|"WXF"|"Chinese"] fixes the notation, otherwise each move
// says by its characters). Every move is checked with the board rules; the first that is
// illegal or unreadable stops the game with an error naming the ply and the move text.
// Variations may nest up to 10,000 deep. A trailer, a Result tag that is no result and a
// repeated header tag cost the game nothing but a warning.
board::Parsed<PgnGameRead> readPgnGame(const PgnGame& game);

}  // namespace records
