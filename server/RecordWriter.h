#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "board/Parsed.h"
#include "board/PositionText.h"

namespace server {

struct RecordHeader {
    std::string title;
    std::string event;
    std::string ecco;
    std::string red;
    std::string black;
    int result = 0;  // 0 unknown, 1 red won, 2 black won, 3 draw
};

struct BuiltRecord {
    std::string json;
    board::Position final;  // the position after the last move
    int plies = 0;
};

// The record JSON of one game, written by the record tools: header, start grid and the line
// of moves as nested "child_first" objects with their Chinese move text. Every move is
// checked with the board rules; the first illegal or unreadable one refuses the whole game,
// naming the ply.
board::Parsed<BuiltRecord> buildRecord(const RecordHeader& header, const board::Position& start,
                                       const std::vector<std::string_view>& iccsMoves);

}  // namespace server
