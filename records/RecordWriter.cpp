/*
 * Serialises a record document to JSON in one pass through a streaming writer: header members
 * first, then the move tree. The writer emits text as it is called, so the order of calls is the
 * order of members, and a key must be followed at once by its value. The tree is walked with a
 * stack of half-written objects, which stay open while their nested nodes are written.
 */
#include "records/RecordWriter.h"

#include <cstdint>
#include <vector>

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

namespace records {
namespace {

using JsonWriter = rapidjson::Writer<rapidjson::StringBuffer>;

// The length is passed explicitly, so a zero byte inside the text does not cut it short.
void writeString(JsonWriter& w, const char* key, const std::string& value) {
    w.Key(key);
    w.String(value.data(), static_cast<rapidjson::SizeType>(value.size()));
}

void writeInt(JsonWriter& w, const char* key, int value) {
    w.Key(key);
    w.Int(value);
}

void writeMap(JsonWriter& w, const ChessModel& model) {
    w.Key("map");
    w.StartArray();
    for (const auto& row : model.getMap()) {
        w.StartArray();
        for (const board::PieceCode code : row) w.Int(code);
        w.EndArray();
    }
    w.EndArray();
}

// The identifier comes from the caller's counter, not from the node's stored tree_id.
void writeFields(JsonWriter& w, const MoveNode& node, int treeId) {
    writeInt(w, "tree_id", treeId);
    writeInt(w, "depth", node.getDepth());
    writeInt(w, "move", node.getMove());
    writeInt(w, "after", node.getAfter());
    writeInt(w, "brother_id", node.getBrother_id());
    writeInt(w, "child_num", node.getChild_num());
    writeString(w, "movestr", node.getMovestr());
    if (!node.getComment().empty()) writeString(w, "comment", node.getComment());
}

// Emits the tree depth-first with an explicit stack; each entry remembers which of its two
// nested members it still has to write.
void writeTree(JsonWriter& w, const MoveNode& root) {
    // An entry moves from Brother to Child to Close. If the root's first child A has a brother B
    // and a child C, the nodes are written as root 1, A 2, B 3, C 4: the brother's whole subtree
    // comes before A's own children.
    enum class Next { Brother, Child, Close };
    struct Open {
        const MoveNode* node;
        Next next;
    };
    int treeId = 1;
    std::vector<Open> stack;
    w.StartObject();
    writeFields(w, root, treeId++);
    stack.push_back({&root, Next::Brother});
    while (!stack.empty()) {
        Open& top = stack.back();
        const MoveNode* nested = nullptr;
        if (top.next == Next::Brother) {
            // The state must advance before the push below, which may reallocate the stack and
            // leave top dangling. It also makes a missing brother or child simply lead to the next
            // step.
            top.next = Next::Child;
            if ((nested = top.node->getBrother()) != nullptr) w.Key("brother");
        } else if (top.next == Next::Child) {
            top.next = Next::Close;
            if ((nested = top.node->getChild_first()) != nullptr) w.Key("child_first");
        } else {
            // Closes the object only after both nested members are done, matching the StartObject
            // made when this entry was pushed.
            w.EndObject();
            stack.pop_back();
            continue;
        }
        if (nested == nullptr) continue;
        w.StartObject();
        writeFields(w, *nested, treeId++);
        stack.push_back({nested, Next::Brother});
    }
}

}  // namespace

std::string writeRecordJson(const ChessModel& model) {
    rapidjson::StringBuffer buffer;
    JsonWriter w(buffer);
    w.StartObject();
    writeString(w, "title", model.getTitle());
    writeString(w, "event", model.getEvent());
    writeString(w, "ecco", model.getEcco());
    writeString(w, "redString", model.getRed());
    writeString(w, "blackString", model.getBlack());
    writeInt(w, "result", model.getResult());
    writeInt(w, "roundn", model.getRoundn());
    writeInt(w, "rounda", model.getRounda());
    w.Key("turn");
    w.Int64(static_cast<std::int64_t>(model.getTurn()) + 1);  // no overflow for any int
    writeInt(w, "move_num", model.getMove_num());
    // Without a grid the "map" member is left out rather than written empty; "tags" and "root" are
    // treated the same way.
    if (model.hasMap()) writeMap(w, model);
    if (!model.tags().empty()) {
        w.Key("tags");
        w.StartObject();
        for (const RecordTag& tag : model.tags()) {
            w.Key(tag.name.data(), static_cast<rapidjson::SizeType>(tag.name.size()));
            w.String(tag.value.data(), static_cast<rapidjson::SizeType>(tag.value.size()));
        }
        w.EndObject();
    }
    if (const MoveNode* root = model.getRoot()) {
        w.Key("root");
        writeTree(w, *root);
    }
    w.EndObject();
    return {buffer.GetString(), buffer.GetSize()};
}

}  // namespace records
