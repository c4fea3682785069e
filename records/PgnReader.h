#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "board/Parsed.h"
#include "records/ChessModel.h"

namespace records {

struct PgnTag {
    std::string name;
    std::string value;
};

// One game of a PGN file: its tags and its move text, not yet read.
struct PgnGame {
    std::vector<PgnTag> tags;
    std::string movetext;
    int line = 0;  // 1-based line of the file where the game starts

    // The value of the first tag of that name, or empty.
    std::string_view tag(std::string_view name) const;
    // How the game is named in messages: its number and its Id, Event or players.
    std::string label(int number) const;
};

// Splits UTF-8 PGN text into games. A game is its tag pairs followed by move text; a tag line
// after move text starts the next game.
std::vector<PgnGame> splitPgn(std::string_view text);

// Reads one game into a record document: the header from the tags (Event, Red, Black, Result,
// ECCO, Round, Title; FEN for the start position), comments in braces or after ';', variations in
// parentheses, moves in ICCS, WXF or Chinese notation ([Format "ICCS"|"WXF"|"Chinese"] fixes
// the notation, otherwise each move says by its characters). Every move is checked with the
// board rules; the first that is illegal or unreadable stops the game with an error naming the
// ply and the move text. Variations may nest up to 10,000 deep.
board::Parsed<std::unique_ptr<ChessModel>> readPgnGame(const PgnGame& game);

}  // namespace records
