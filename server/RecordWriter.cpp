#include "server/RecordWriter.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "board/Rules.h"

namespace server {
namespace {

using JsonWriter = rapidjson::Writer<rapidjson::StringBuffer>;

void writeString(JsonWriter& w, const char* key, const std::string& value) {
    w.Key(key);
    w.String(value.c_str(), static_cast<rapidjson::SizeType>(value.size()));
}

void writeInt(JsonWriter& w, const char* key, int value) {
    w.Key(key);
    w.Int(value);
}

// Origin in the low byte, destination in the high byte, squares as row * 9 + column.
int recordMove(const board::Move& m) {
    return (m.toRow * board::kCols + m.toCol) * 256 + (m.fromRow * board::kCols + m.fromCol);
}

void writeNodeFields(JsonWriter& w, int treeId, int depth, int childNum, int move,
                     const std::string& text) {
    writeInt(w, "tree_id", treeId);
    writeInt(w, "after", 0);
    writeInt(w, "brother_id", 0);
    writeInt(w, "child_num", childNum);
    writeInt(w, "depth", depth);
    writeInt(w, "move", move);
    writeString(w, "movestr", text);
}

}  // namespace

board::Parsed<BuiltRecord> buildRecord(const RecordHeader& header, const board::Position& start,
                                       const std::vector<std::string_view>& iccsMoves) {
    BuiltRecord built;
    built.final = start;
    board::Rules rules(built.final.grid, built.final.turn);

    rapidjson::StringBuffer buffer;
    JsonWriter w(buffer);
    w.StartObject();
    writeString(w, "title", header.title);
    writeString(w, "event", header.event);
    writeString(w, "ecco", header.ecco);
    writeString(w, "redString", header.red);
    writeString(w, "blackString", header.black);
    writeInt(w, "result", header.result);
    writeInt(w, "roundn", 0);
    writeInt(w, "rounda", 0);
    writeInt(w, "turn", start.turn + 1);
    writeInt(w, "move_num", static_cast<int>(iccsMoves.size()));
    w.Key("map");
    w.StartArray();
    for (const auto& row : start.grid) {
        w.StartArray();
        for (board::PieceCode code : row) w.Int(code);
        w.EndArray();
    }
    w.EndArray();

    w.Key("root");
    w.StartObject();
    writeNodeFields(w, 0, 0, iccsMoves.empty() ? 0 : 1, 0, "==开局==");
    // The line nests one object per ply; they are all closed together at the end.
    for (std::size_t ply = 0; ply < iccsMoves.size(); ++ply) {
        const auto move = board::parseMove(iccsMoves[ply]);
        if (!move)
            return board::Parsed<BuiltRecord>::fail("ply " + std::to_string(ply + 1) + ": " +
                                                    move.error());
        const board::Move& m = move.value();
        if (!rules.move(m.fromCol, m.fromRow, m.toCol, m.toRow))
            return board::Parsed<BuiltRecord>::fail(
                "ply " + std::to_string(ply + 1) + ": illegal move " + std::string(iccsMoves[ply]));
        w.Key("child_first");
        w.StartObject();
        const bool last = ply + 1 == iccsMoves.size();
        writeNodeFields(w, static_cast<int>(ply) + 1, static_cast<int>(ply) + 1, last ? 0 : 1,
                        recordMove(m), std::string(iccsMoves[ply]));
    }
    for (std::size_t i = 0; i < iccsMoves.size(); ++i) w.EndObject();
    w.EndObject();  // root
    w.EndObject();
    built.json.assign(buffer.GetString(), buffer.GetSize());
    built.plies = static_cast<int>(iccsMoves.size());
    return board::Parsed<BuiltRecord>::ok(std::move(built));
}

}  // namespace server
