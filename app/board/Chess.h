#pragma once

#include <memory>
#include <optional>
#include <string_view>

#include "board/PieceCode.h"
#include "platform/core/Sprite.h"

namespace platform {
class Resources;
}

namespace app {

// The piece picture: square cells in three rows (black pieces, red pieces, the two last-move
// markers), pieces in kind order.
inline constexpr std::string_view kPieceSheetFile = "res/chess.png";
inline constexpr int kPieceSheetColumns = 7;
inline constexpr int kPieceSheetRows = 3;
// The sheet row of the markers, which is also their colour.
inline constexpr int kMarkerRow = 2;

// A cell of the piece picture. For a piece the row is its colour (0 black, 1 red) and the
// column its kind; for a marker the row is 2 and the column the marker's number.
struct ChessCell {
    int sheetRow = 0;
    int sheetColumn = 0;
    friend bool operator==(ChessCell, ChessCell) = default;
};

// The cell that shows a piece code, or nothing for an empty cell or a code that is no piece.
constexpr std::optional<ChessCell> chessCellOf(board::PieceCode code) {
    if (board::isRedPiece(code)) return ChessCell{1, code - board::kRedChariot};
    if (board::isBlackPiece(code)) return ChessCell{0, code - board::kBlackChariot};
    return std::nullopt;
}

// The sprite of one piece or one last-move marker. Besides its picture it carries the piece's
// colour and kind, so a scene can tell what it shows without looking at the grid.
class Chess : public platform::Sprite {
  public:
    // A sprite of the rectangle `rect` of a picture file, in points (pixels divided by the
    // content scale), y from the top. Null (logged) when the file cannot be loaded or the
    // rectangle is not inside it. Both flags start false, colour and number 0.
    static std::unique_ptr<Chess> createWithSpriteFrameName(platform::Resources& res,
                                                            std::string_view file,
                                                            platform::Rect rect);
    // One cell of the piece picture, with colour = sheet row and number = sheet column. Null
    // (logged) when the picture cannot be loaded or the cell is not on the sheet.
    static std::unique_ptr<Chess> createCell(platform::Resources& res, ChessCell cell);
    // The sprite of a piece code; null for an empty cell or when the picture is missing.
    static std::unique_ptr<Chess> createPiece(platform::Resources& res, board::PieceCode code);

    virtual bool getSelect() const { return select_; }
    virtual void setSelect(bool select) { select_ = select; }
    virtual bool getDianJi() const { return dianJi_; }
    virtual void setDianJi(bool clicked) { dianJi_ = clicked; }
    // 0 black piece, 1 red piece, 2 last-move marker.
    virtual int getHuaSe() const { return huaSe_; }
    virtual void setHuaSe(int colour) { huaSe_ = colour; }
    // The kind index for a piece, the marker number for a marker.
    virtual int getNum() const { return num_; }
    virtual void setNum(int num) { num_ = num; }

    // The sprite itself: a piece sprite is never duplicated.
    Chess* copy() { return this; }

  private:
    static std::unique_ptr<Chess> fromPixels(platform::Resources& res, std::string_view file,
                                             platform::Rect pixels);

    bool select_ = false;
    bool dianJi_ = false;
    int huaSe_ = 0;
    int num_ = 0;
};

}  // namespace app
