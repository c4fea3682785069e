/*
 * Loads a game record from JSON and answers rule questions about the board it holds. Loading runs
 * in one direction: the text is parsed, the header fields and grid are copied into the model, then
 * the move tree is built from a work list into nodes the model owns. Values borrowed from the JSON
 * document are used only while loading. Later rule calls all pass through withRules, which needs a
 * playable board and works from the grid and side to move that loading or the setters left behind.
 */
#include "records/ChessModel.h"

#include <limits>
#include <vector>

#include <rapidjson/error/en.h>

#include "board/Rules.h"

namespace records {
namespace {

using rapidjson::Value;

// The first member of that name, as the record format wants when a name repeats.
const Value* member(const Value& object, const char* name) {
    // The value must be a JSON object, since FindMember asserts on other types. The pointer
    // returned belongs to the parsed document and must not be kept after loading.
    const auto it = object.FindMember(name);
    return it == object.MemberEnd() ? nullptr : &it->value;
}

// A member of another type than the format lists counts as missing.
const Value* objectMember(const Value& object, const char* name) {
    const Value* v = member(object, name);
    return v != nullptr && v->IsObject() ? v : nullptr;
}

// Leaves out untouched when the member is missing or not an int, so a field's default survives a
// bad record. Both 2.0 and 3000000000 are refused: the first is stored as a double, the second
// does not fit an int.
bool readInt(const Value& object, const char* name, int& out) {
    const Value* v = member(object, name);
    if (v == nullptr || !v->IsInt()) return false;
    out = v->GetInt();
    return true;
}

// Follows the same rule as readInt: out changes only on success. Copying by length keeps text
// after an escaped null character.
bool readString(const Value& object, const char* name, std::string& out) {
    const Value* v = member(object, name);
    if (v == nullptr || !v->IsString()) return false;
    out.assign(v->GetString(), v->GetStringLength());
    return true;
}

}  // namespace

board::Parsed<std::unique_ptr<ChessModel>> ChessModel::loadRecord(std::string_view text) {
    using Result = board::Parsed<std::unique_ptr<ChessModel>>;
    rapidjson::Document json;
    // Iterative parsing keeps the parser's stack on the heap: a main line of N plies nests N
    // objects, and a recursive parse overflows the thread's stack long before memory runs out.
    // Parsing a private copy in place saves copying every key and string once more.
    std::string buffer(text);
    // Parsing in place needs writable, null-terminated text, which a string_view does not promise.
    // The parsed strings point into buffer, so it must stay alive and unchanged while json is
    // read.
    json.ParseInsitu<rapidjson::kParseIterativeFlag>(buffer.data());
    if (json.HasParseError())
        return Result::fail(std::string("not valid JSON: ") +
                            rapidjson::GetParseError_En(json.GetParseError()) + " (byte " +
                            std::to_string(json.GetErrorOffset()) + ")");
    if (!json.IsObject()) return Result::fail("the record is not a JSON object");

    auto model = std::make_unique<ChessModel>();
    model->readHeader(json);
    // A missing "root", or one that is not an object, is no error: the record loads with its
    // header and a null root.
    if (const Value* root = objectMember(json, "root"))
        model->root_ = model->ParseJsonTree(*root, nullptr, 0);
    return Result::ok(std::move(model));
}

std::unique_ptr<ChessModel> ChessModel::initChessModel(std::string_view text) {
    auto loaded = loadRecord(text);
    if (!loaded) return nullptr;
    return std::move(loaded.value());
}

// Each field is read on its own, so one bad member does not stop the others. A turn of 1 is stored
// as 0 and 2 as 1; a turn of 0 becomes -1, which hasPlayableBoard later refuses. Without a usable
// turn the default 0 stays.
void ChessModel::readHeader(const Value& object) {
    readString(object, "title", title_);
    readString(object, "event", event_);
    readString(object, "ecco", ecco_);
    readString(object, "redString", red_);
    readString(object, "blackString", black_);
    readInt(object, "result", result_);
    readInt(object, "roundn", roundn_);
    readInt(object, "rounda", rounda_);
    // The record counts the side to move from 1 (1 red, 2 black).
    // The one integer with no predecessor is taken as missing rather than overflowing.
    if (int turn = 0; readInt(object, "turn", turn) && turn != std::numeric_limits<int>::min())
        turn_ = turn - 1;
    readInt(object, "move_num", move_num_);
    // The size comes from the grid itself, so a record without a "map" array keeps 0 by 0.
    row_ = 0;
    col_ = 0;
    if (const Value* map = member(object, "map"); map != nullptr && map->IsArray()) readMap(*map);
    if (const Value* tags = objectMember(object, "tags")) readTags(*tags);
}

// Every string member in order, repeated names included; members of other types are skipped.
void ChessModel::readTags(const Value& tags) {
    for (const auto& tag : tags.GetObject()) {
        if (!tag.value.IsString()) continue;
        tags_.push_back({std::string(tag.name.GetString(), tag.name.GetStringLength()),
                         std::string(tag.value.GetString(), tag.value.GetStringLength())});
    }
}

// Records the size the source gave even when it does not fit the board, and keeps the cells that
// do fit. With ten lines of which the fourth has 8 cells, row_ is 10 and col_ is 9, but
// mapComplete_ turns false and the rule operations refuse the grid. An empty array leaves
// mapComplete_ true, so the size check in hasPlayableBoard is needed as well.
void ChessModel::readMap(const Value& map) {
    hasMap_ = true;
    mapComplete_ = true;
    map_ = board::BoardGrid{};
    row_ = static_cast<int>(map.Size());
    bool first = true;
    int r = 0;
    for (const Value& line : map.GetArray()) {
        if (!line.IsArray()) {
            // A line that is not an array still takes up its row, so the lines after it keep their
            // places.
            mapComplete_ = false;
            if (first) col_ = 0;
            first = false;
            ++r;
            continue;
        }
        if (first) col_ = static_cast<int>(line.Size());
        first = false;
        if (line.Size() != board::kCols) mapComplete_ = false;
        int c = 0;
        for (const Value& cell : line.GetArray()) {
            // Cells beyond the board are counted but not stored, which keeps the writes inside
            // map_. Extra rows show up in row_, extra cells in the line size check above.
            if (r < board::kRows && c < board::kCols) {
                if (cell.IsInt())
                    map_[r][c] = cell.GetInt();
                else
                    mapComplete_ = false;
            }
            ++c;
        }
        ++r;
    }
}

MoveNode* ChessModel::newNode() {
    // Nodes point at each other with raw pointers. Adding at the end of a deque leaves existing
    // elements where they are; a vector could move them and break the links.
    return &nodes_.emplace_back();
}

namespace {

// The members of a node object, found in one pass over it (first occurrence of a name wins).
struct NodeMembers {
    // The order must match kNames in the constructor, because the same index is used for both.
    enum Field {
        TreeId,
        After,
        BrotherId,
        ChildNum,
        Depth,
        Move,
        Comment,
        Movestr,
        Brother,
        Child,
        kCount
    };
    const Value* field[kCount] = {};

    explicit NodeMembers(const Value& object) {
        static constexpr std::string_view kNames[kCount] = {
            "tree_id", "after",   "brother_id", "child_num", "depth",
            "move",    "comment", "movestr",    "brother",   "child_first"};
        for (const auto& m : object.GetObject()) {
            const std::string_view name(m.name.GetString(), m.name.GetStringLength());
            // Names that are not in the list match nothing and are ignored.
            for (int i = 0; i < kCount; ++i)
                if (field[i] == nullptr && name == kNames[i]) {
                    field[i] = &m.value;
                    break;
                }
        }
    }
    bool readInt(Field f, int& out) const {
        if (field[f] == nullptr || !field[f]->IsInt()) return false;
        out = field[f]->GetInt();
        return true;
    }
    // Gives 0 for a member that is missing, of another type or outside the int range.
    int intOr0(Field f) const {
        int value = 0;
        readInt(f, value);
        return value;
    }
    bool readString(Field f, std::string& out) const {
        if (field[f] == nullptr || !field[f]->IsString()) return false;
        out.assign(field[f]->GetString(), field[f]->GetStringLength());
        return true;
    }
    // A first "brother" of null hides a later "brother" object: the first occurrence fills the
    // slot, and its type is checked only here.
    const Value* object(Field f) const {
        return field[f] != nullptr && field[f]->IsObject() ? field[f] : nullptr;
    }
};

}  // namespace

MoveNode* ChessModel::ParseJsonTree(const Value& object, MoveNode* parent, int kind) {
    struct Pending {
        const Value* object;
        MoveNode* parent;
        int kind;
    };
    using F = NodeMembers;
    if (kind != 0 && parent == nullptr) return nullptr;  // nothing to link a branch to
    // An explicit work list instead of recursion: nesting depth is bounded only by memory.
    std::vector<Pending> work{{&object, parent, kind}};
    MoveNode* first = nullptr;
    while (!work.empty()) {
        // Copied out before the pop, since the pushes below may reuse or reallocate the storage.
        const Pending item = work.back();
        work.pop_back();
        if (!item.object->IsObject()) continue;
        const NodeMembers members(*item.object);
        const bool isRoot = item.kind == 0;
        int treeId = 0;
        const bool hasTreeId = members.readInt(F::TreeId, treeId);
        // A node without an identifier would hang from nothing; its whole branch is dropped
        // rather than built and orphaned.
        if (!hasTreeId && !isRoot) continue;

        MoveNode* node = newNode();
        // The first item is the object passed in, so this is its node. If that object is dropped,
        // nothing has been pushed, the loop ends and null is returned.
        if (first == nullptr) first = node;
        // Only a root can lack an identifier here. It keeps the defaults of a node, yet its nested
        // branches are still built below.
        if (hasTreeId) {
            node->setAfter(members.intOr0(F::After));
            node->setBrother_id(members.intOr0(F::BrotherId));
            node->setChild_num(members.intOr0(F::ChildNum));
            node->setDepth(members.intOr0(F::Depth));
            node->setTree_id(treeId);
            if (std::string text; members.readString(F::Comment, text))
                node->setComment(std::move(text));
            node->setMove(members.intOr0(F::Move));
            if (std::string text; members.readString(F::Movestr, text))
                node->setMovestr(std::move(text));
            if (item.kind == 2) item.parent->setChild_first(node);
            if (item.kind == 1) item.parent->setBrother(node);
            // For kind 1 the parent is the preceding brother, not the move that both answer. Code
            // that climbs the tree must pass through the chain of brothers first.
            node->setParent(item.parent);
        }
        // Pushed in reverse so the alternative is built before the continuation.
        if (const Value* child = members.object(F::Child)) work.push_back({child, node, 2});
        if (const Value* brother = members.object(F::Brother)) work.push_back({brother, node, 1});
    }
    return first;
}

// setMap marks the grid as complete but does not set the size, so a grid set by hand is playable
// only after setRow(10) and setCol(9). The codes are checked last, once the shape is known to be
// right.
bool ChessModel::hasPlayableBoard() const {
    if (!hasMap_ || !mapComplete_ || row_ != board::kRows || col_ != board::kCols) return false;
    if (turn_ != board::kRed && turn_ != board::kBlack) return false;
    return board::hasValidCodes(map_);
}

// False can mean either that the rules refuse the move or that there is no playable board;
// hasPlayableBoard tells the two apart. Coordinates are passed column first, while map_ is indexed
// row first.
bool ChessModel::isMoveable(int fc, int fr, int tc, int tr) {
    return withRules([&](board::Rules& r) { return r.isMoveable(fc, fr, tc, tr); });
}
// The piece checks take the side from the caller, separately from the document's side to move.
bool ChessModel::isCheMoveable(int fc, int fr, int tc, int tr, int side) {
    return withRules([&](board::Rules& r) { return r.isCheMoveable(fc, fr, tc, tr, side); });
}
bool ChessModel::isMaMoveable(int fc, int fr, int tc, int tr, int side) {
    return withRules([&](board::Rules& r) { return r.isMaMoveable(fc, fr, tc, tr, side); });
}
bool ChessModel::isXiangMoveable(int fc, int fr, int tc, int tr, int side) {
    return withRules([&](board::Rules& r) { return r.isXiangMoveable(fc, fr, tc, tr, side); });
}
bool ChessModel::isShiMoveable(int fc, int fr, int tc, int tr, int side) {
    return withRules([&](board::Rules& r) { return r.isShiMoveable(fc, fr, tc, tr, side); });
}
bool ChessModel::isJiangMoveable(int fc, int fr, int tc, int tr, int side) {
    return withRules([&](board::Rules& r) { return r.isJiangMoveable(fc, fr, tc, tr, side); });
}
bool ChessModel::isPaoMoveable(int fc, int fr, int tc, int tr, int side) {
    return withRules([&](board::Rules& r) { return r.isPaoMoveable(fc, fr, tc, tr, side); });
}
bool ChessModel::isBingMoveable(int fc, int fr, int tc, int tr, int side) {
    return withRules([&](board::Rules& r) { return r.isBingMoveable(fc, fr, tc, tr, side); });
}
bool ChessModel::isAimInAttack(int col, int row, int side) {
    return withRules([&](board::Rules& r) { return r.isAimInAttack(col, row, side); });
}
bool ChessModel::isSuicideMove(int fc, int fr, int tc, int tr) {
    return withRules([&](board::Rules& r) { return r.isSuicideMove(fc, fr, tc, tr); });
}
bool ChessModel::isJiangRed() {
    return withRules([](board::Rules& r) { return r.isJiangRed(); });
}
bool ChessModel::isJiangBlack() {
    return withRules([](board::Rules& r) { return r.isJiangBlack(); });
}
bool ChessModel::move(int fc, int fr, int tc, int tr) {
    return withRules([&](board::Rules& r) { return r.move(fc, fr, tc, tr); });
}
bool ChessModel::move_piece(int fc, int fr, int tc, int tr) {
    return withRules([&](board::Rules& r) { return r.move_piece(fc, fr, tc, tr); });
}
// The model keeps no history of captures, so the caller must remember the captured piece and pass
// it back.
bool ChessModel::revert(int fc, int fr, int tc, int tr, board::PieceCode captured) {
    return withRules([&](board::Rules& r) { return r.revert(fc, fr, tc, tr, captured); });
}

}  // namespace records
