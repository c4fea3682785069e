#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "board/Parsed.h"
#include "board/PositionText.h"
#include "records/ChessModel.h"

namespace records {

// Header fields of a game given as a move list.
struct GameHeader {
    std::string title;
    std::string event;
    std::string ecco;
    std::string red;
    std::string black;
    int result = 0;  // 0 unknown, 1 red won, 2 black won, 3 draw
    board::Position start{board::startGrid(), board::kRed};
};

// The record result code of a PGN result text: "1-0" 1, "0-1" 2, "1/2-1/2" 3, anything else 0.
int resultCode(std::string_view pgnResult);
// The other way: 1 "1-0", 2 "0-1", 3 "1/2-1/2", anything else "*".
std::string_view resultText(int result);

// A record document of one game: moves are ICCS coordinates ("h2e2 h9g7 ...") separated by
// blanks, played from header.start. Every move is checked with the board rules and gets its
// Chinese display text ("炮二平五", "马８进７") from the position. The error names the ply
// (1-based) and the move that was refused.
board::Parsed<std::unique_ptr<ChessModel>> recordFromIccs(const GameHeader& header,
                                                          std::string_view moves);

// The same as record JSON text, ready to store or serve.
board::Parsed<std::string> recordJsonFromIccs(const GameHeader& header, std::string_view moves);

}  // namespace records
