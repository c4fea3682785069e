#pragma once

#include <string>

#include "board/Parsed.h"
#include "board/PositionText.h"

namespace net {
class JsonView;
}

namespace endgame {

// What a puzzle asks of the user: a win, or a draw at least.
enum class Goal { Win, Draw };

// One puzzle as the play scene sets it up: the answer's "endObj" with its FEN read by the
// board's reader (the side to move included).
struct Puzzle {
    int id = 0;
    int collection = 0;  // "pid"; 0 when the answer does not say
    int level = 0;       // its 1-based place in the collection
    std::string name;
    std::string fen;
    board::Position position;
    int target = 0;  // 1: must be won; anything else: a draw is enough

    Goal goal() const { return target == 1 ? Goal::Win : Goal::Draw; }
    // The side the user plays: the side to move.
    int userSide() const { return position.turn; }

    // Reads an accepted answer's "endObj". Refused, with the message the user sees, when it
    // is no object, has no "fen" text, or its FEN is no real position (too few cells, unknown
    // letters, a missing general, ...); a missing name becomes "第N关".
    static board::Parsed<Puzzle> read(const net::JsonView& answer);
};

}  // namespace endgame
