#pragma once

#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <rapidjson/document.h>

#include "board/BoardGrid.h"
#include "board/Parsed.h"
#include "board/Rules.h"
#include "records/MoveNode.h"

namespace records {

// A label of a record beyond the document's own header fields, such as a PGN tag pair.
struct RecordTag {
    std::string name;
    std::string value;
    bool operator==(const RecordTag&) const = default;
};

// The document of one game record: header, the grid on show with its side to move, and the
// move tree. The document owns every node of its tree.
//
// Loading never recurses, so records nested as deep as memory allows (a main line of N plies
// nests N objects) load and are destroyed safely.
class ChessModel {
  public:
    ChessModel() = default;
    ChessModel(const ChessModel&) = delete;
    ChessModel& operator=(const ChessModel&) = delete;
    virtual ~ChessModel() = default;

    // Parses record JSON into a new document; null when the text is not JSON or its top level
    // is not an object. loadRecord says why.
    static std::unique_ptr<ChessModel> initChessModel(std::string_view text);
    static board::Parsed<std::unique_ptr<ChessModel>> loadRecord(std::string_view text);

    // Builds the node of a record node object and everything nested in it, linking it to parent
    // (kind 0 the root, 1 parent's brother, 2 parent's child_first). A non-root object without
    // "tree_id" is not part of the tree: nothing is built for it or inside it, and null comes
    // back.
    MoveNode* ParseJsonTree(const rapidjson::Value& object, MoveNode* parent, int kind);

    // A fresh node owned by this document, with the defaults of a node.
    MoveNode* newNode();
    // Nodes this document owns (linked or not).
    std::size_t nodeCount() const { return nodes_.size(); }

    virtual const std::string& getTitle() const { return title_; }
    virtual void setTitle(std::string v) { title_ = std::move(v); }
    virtual const std::string& getMain_title() const { return main_title_; }
    virtual void setMain_title(std::string v) { main_title_ = std::move(v); }
    virtual const std::string& getSub_title() const { return sub_title_; }
    virtual void setSub_title(std::string v) { sub_title_ = std::move(v); }
    virtual const std::string& getEvent() const { return event_; }
    virtual void setEvent(std::string v) { event_ = std::move(v); }
    virtual const std::string& getEcco() const { return ecco_; }
    virtual void setEcco(std::string v) { ecco_ = std::move(v); }
    virtual const std::string& getRed() const { return red_; }
    virtual void setRed(std::string v) { red_ = std::move(v); }
    virtual const std::string& getBlack() const { return black_; }
    virtual void setBlack(std::string v) { black_ = std::move(v); }
    virtual int getResult() const { return result_; }
    virtual void setResult(int v) { result_ = v; }
    virtual int getRoundn() const { return roundn_; }
    virtual void setRoundn(int v) { roundn_ = v; }
    virtual int getRounda() const { return rounda_; }
    virtual void setRounda(int v) { rounda_ = v; }
    virtual int getTurn() const { return turn_; }
    virtual void setTurn(int v) { turn_ = v; }
    // The grid on show; meaningful only when hasMap().
    virtual const board::BoardGrid& getMap() const { return map_; }
    // Also marks the document as having a grid; row and col are set apart.
    virtual void setMap(const board::BoardGrid& grid) {
        map_ = grid;
        hasMap_ = true;
        mapComplete_ = true;
    }
    virtual int getRow() const { return row_; }
    virtual void setRow(int v) { row_ = v; }
    virtual int getCol() const { return col_; }
    virtual void setCol(int v) { col_ = v; }
    // Must be a node of this document (or null).
    virtual MoveNode* getRoot() const { return root_; }
    virtual void setRoot(MoveNode* root) { root_ = root; }
    virtual int getMove_num() const { return move_num_; }
    virtual void setMove_num(int v) { move_num_ = v; }

    // Labels the header fields have no place for (date, site, teams, opening, identifiers...),
    // in the order the source gave them; the record JSON carries them as "tags", so a record
    // read from PGN and written back keeps them.
    const std::vector<RecordTag>& tags() const { return tags_; }
    void setTags(std::vector<RecordTag> tags) { tags_ = std::move(tags); }

    bool hasMap() const { return hasMap_; }
    // True when the grid is a real 10 x 9 board of codes 0..14 and the side to move is 0 or 1:
    // only then do the rule operations below act. Every one of them answers false otherwise.
    bool hasPlayableBoard() const;

    // The move rules on the document's own grid and side to move.
    static bool isRedPiece(board::PieceCode code) { return board::isRedPiece(code); }
    static bool isBlackPiece(board::PieceCode code) { return board::isBlackPiece(code); }
    bool isMoveable(int fromCol, int fromRow, int toCol, int toRow);
    bool isCheMoveable(int fromCol, int fromRow, int toCol, int toRow, int side);
    bool isMaMoveable(int fromCol, int fromRow, int toCol, int toRow, int side);
    bool isXiangMoveable(int fromCol, int fromRow, int toCol, int toRow, int side);
    bool isShiMoveable(int fromCol, int fromRow, int toCol, int toRow, int side);
    bool isJiangMoveable(int fromCol, int fromRow, int toCol, int toRow, int side);
    bool isPaoMoveable(int fromCol, int fromRow, int toCol, int toRow, int side);
    bool isBingMoveable(int fromCol, int fromRow, int toCol, int toRow, int side);
    bool isAimInAttack(int col, int row, int attackingSide);
    bool isSuicideMove(int fromCol, int fromRow, int toCol, int toRow);
    bool isJiangRed();
    bool isJiangBlack();
    bool move(int fromCol, int fromRow, int toCol, int toRow);
    bool move_piece(int fromCol, int fromRow, int toCol, int toRow);
    bool revert(int fromCol, int fromRow, int toCol, int toRow, board::PieceCode captured);

  private:
    // Runs a rule operation on the document's grid, or answers false when there is no
    // playable board.
    template <class Op>
    bool withRules(Op op) {
        if (!hasPlayableBoard()) return false;
        board::Rules rules(map_, turn_);
        return op(rules);
    }
    void readHeader(const rapidjson::Value& object);
    void readMap(const rapidjson::Value& map);
    void readTags(const rapidjson::Value& tags);

    std::string title_;
    std::string main_title_;
    std::string sub_title_;
    std::string event_;
    std::string ecco_;
    std::string red_;
    std::string black_;
    int result_ = 0;
    int roundn_ = 0;
    int rounda_ = 0;
    int turn_ = 0;
    board::BoardGrid map_{};
    int row_ = 0;
    int col_ = 0;
    MoveNode* root_ = nullptr;
    int move_num_ = 0;

    std::vector<RecordTag> tags_;
    bool hasMap_ = false;
    bool mapComplete_ = false;  // every row read had 9 integers
    // Every node lives here, so destroying a tree of any depth is a flat loop.
    std::deque<MoveNode> nodes_;
};

}  // namespace records
