/*
 * Builds a puzzle from the answer or returns the message to show; the object, its FEN text and the
 * position are checked before the other fields are read.
 */
#include "endgame/Puzzle.h"

#include "net/Answer.h"

namespace endgame {

board::Parsed<Puzzle> Puzzle::read(const net::JsonView& answer) {
    using Result = board::Parsed<Puzzle>;
    const net::JsonView obj = answer["endObj"];
    if (!obj.isObject()) return Result::fail("没有这一关的资料");
    if (!obj["fen"].isString()) return Result::fail("这一关没有局面，无法摆出");
    Puzzle p;
    p.fen = obj.getString("fen");
    const auto position = board::parseFen(p.fen);
    if (!position) return Result::fail("这一关的局面有误，无法摆出（" + position.error() + "）");
    p.position = position.value();
    p.id = obj.getInt("id");
    p.collection = obj.getInt("pid");
    p.level = obj.getInt("level");
    p.target = obj.getInt("target");
    p.name = obj["name"].isString() ? obj.getString("name") : std::string();
    // Level 12 without a name gives "第12关"; without a positive level there is no number to show,
    // so a general word stands in.
    if (p.name.empty()) p.name = p.level > 0 ? "第" + std::to_string(p.level) + "关" : "残局";
    return Result::ok(std::move(p));
}

}  // namespace endgame
