#pragma once

#include <string>

namespace records {

// Move code kept in a node: the origin square index (row x 9 + column) in the low byte and the
// destination square index in the second byte.
using RecordMove = int;

constexpr RecordMove makeRecordMove(int fromCol, int fromRow, int toCol, int toRow) {
    return (toRow * 9 + toCol) * 256 + (fromRow * 9 + fromCol);
}
constexpr int recordMoveOrigin(RecordMove m) {
    return m & 0xff;
}
constexpr int recordMoveDestination(RecordMove m) {
    return (m >> 8) & 0xff;
}

// One ply of a game record, in first-child / next-sibling form: child_first is the main
// continuation after this move, brother the next alternative to this move. The nodes are owned
// by their document (ChessModel); the links here never own anything, so a tree of any depth is
// destroyed without recursion.
class MoveNode {
  public:
    MoveNode() = default;
    MoveNode(const MoveNode&) = delete;
    MoveNode& operator=(const MoveNode&) = delete;
    virtual ~MoveNode() = default;

    virtual int getMove() const { return move_; }
    virtual void setMove(int move) { move_ = move; }
    virtual int getAfter() const { return after_; }
    virtual void setAfter(int after) { after_ = after; }
    virtual const std::string& getMovestr() const { return movestr_; }
    virtual void setMovestr(std::string movestr) { movestr_ = std::move(movestr); }
    virtual const std::string& getComment() const { return comment_; }
    virtual void setComment(std::string comment) { comment_ = std::move(comment); }
    virtual bool getMore_brother() const { return more_brother_; }
    virtual void setMore_brother(bool more) { more_brother_ = more; }
    virtual MoveNode* getParent() const { return parent_; }
    virtual void setParent(MoveNode* parent) { parent_ = parent; }
    virtual MoveNode* getBrother() const { return brother_; }
    virtual void setBrother(MoveNode* brother) { brother_ = brother; }
    virtual int getDepth() const { return depth_; }
    virtual void setDepth(int depth) { depth_ = depth; }
    virtual int getBrother_id() const { return brother_id_; }
    virtual void setBrother_id(int id) { brother_id_ = id; }
    virtual int getChild_num() const { return child_num_; }
    virtual void setChild_num(int num) { child_num_ = num; }
    virtual int getTree_id() const { return tree_id_; }
    virtual void setTree_id(int id) { tree_id_ = id; }
    virtual MoveNode* getChild_first() const { return child_first_; }
    virtual void setChild_first(MoveNode* child) { child_first_ = child; }
    virtual MoveNode* getChild_last() const { return child_last_; }
    virtual void setChild_last(MoveNode* child) { child_last_ = child; }

    // Appends child as the last child of parent (see child_last); answers 1, or 0 when either
    // pointer is null.
    static int addChild(MoveNode* parent, MoveNode* child);

    // From node up the parent links, the parent of the first node that has more_brother set or
    // a brother; null when the walk runs off the root.
    static MoveNode* traverseNode(MoveNode* node);

    // Nodes on the chain of first children starting here, this node included.
    int getChainNum() const;

  private:
    int move_ = 0;
    int after_ = 0;
    std::string movestr_;
    std::string comment_;
    bool more_brother_ = false;
    MoveNode* parent_ = nullptr;
    MoveNode* brother_ = nullptr;
    int depth_ = 0;
    int brother_id_ = 0;
    int child_num_ = 0;
    int tree_id_ = 0;
    MoveNode* child_first_ = nullptr;
    MoveNode* child_last_ = nullptr;
};

}  // namespace records
