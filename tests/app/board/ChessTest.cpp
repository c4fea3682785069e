#include "app/board/Chess.h"

#include <gtest/gtest.h>

#include "platform/core/CoreTestSupport.h"
#include "platform/core/Resources.h"
#include "platform/core/Scene.h"

namespace app {
namespace {

using namespace platform::testing;
using platform::Color4B;
using platform::Rect;

constexpr float kLargeScale = 2048.0f / 480.0f;

// Every cell of the fixture sheet is one flat colour that names its place.
Color4B cellColour(int sheetRow, int sheetColumn) {
    return {static_cast<std::uint8_t>(30 + 30 * sheetColumn),
            static_cast<std::uint8_t>(40 + 80 * sheetRow), 200, 255};
}

// A piece picture of `width` pixels: three rows of square cells, the last one cut short when
// the height is not three whole cells (as the small set's is).
class ChessSheet : public ::testing::Test {
  protected:
    void writeSheet(int width, int height) {
        const double side = width / 7.0;
        writePng(dir.file("res/chess.png"), width, height, [side](int x, int y) {
            return cellColour(std::min(2, int(y / side)), std::min(6, int(x / side)));
        });
    }
    void SetUp() override {
        std::filesystem::create_directories(dir.path() / "res");
        director = makeDirector(320, 480, {dir.path().string()});
        ASSERT_TRUE(director);
    }

    TempDir dir;
    std::unique_ptr<platform::Director> director;
};

TEST(ChessCellOf, PiecesTakeTheirColourRowAndKindColumn) {
    struct Case {
        board::PieceCode code;
        std::optional<ChessCell> cell;
    } const cases[] = {
        {board::kRedChariot, ChessCell{1, 0}},
        {board::kRedHorse, ChessCell{1, 1}},
        {board::kRedSoldier, ChessCell{1, 6}},
        {board::kBlackChariot, ChessCell{0, 0}},
        {board::kBlackGeneral, ChessCell{0, 4}},
        {board::kBlackSoldier, ChessCell{0, 6}},
        {board::kEmpty, std::nullopt},
        {15, std::nullopt},
        {-1, std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(chessCellOf(c.code), c.cell) << c.code;
}

TEST_F(ChessSheet, ACellIsCutFromItsPlaceWithItsColourAndNumber) {
    writeSheet(490, 210);
    director->setContentScaleFactor(kLargeScale);
    platform::Resources& res = director->resources();
    struct Case {
        board::PieceCode code;
        ChessCell cell;
    } const cases[] = {{board::kRedHorse, {1, 1}},
                       {board::kBlackGeneral, {0, 4}},
                       {board::kRedSoldier, {1, 6}},
                       {board::kBlackChariot, {0, 0}}};
    for (const Case& c : cases) {
        const auto piece = Chess::createPiece(res, c.code);
        ASSERT_TRUE(piece) << c.code;
        EXPECT_EQ(piece->getHuaSe(), c.cell.sheetRow);
        EXPECT_EQ(piece->getNum(), c.cell.sheetColumn);
        EXPECT_FALSE(piece->getSelect());
        EXPECT_FALSE(piece->getDianJi());
        EXPECT_EQ(piece->spriteFrame().geometry.rect,
                  (Rect{{70.0f * c.cell.sheetColumn, 70.0f * c.cell.sheetRow}, {70, 70}}));
        EXPECT_NEAR(piece->contentSize().width, 70 / kLargeScale, 1e-3);
    }
    const auto marker = Chess::createCell(res, {kMarkerRow, 1});
    ASSERT_TRUE(marker);
    EXPECT_EQ(marker->getHuaSe(), 2);
    EXPECT_EQ(marker->getNum(), 1);
    EXPECT_FALSE(Chess::createPiece(res, board::kEmpty));
    EXPECT_FALSE(Chess::createCell(res, {3, 0}));
    EXPECT_FALSE(Chess::createCell(res, {0, 7}));
}

// The rectangle in points the record viewer and the engine games cut a cell with, at the
// large set's content scale, lands on the cell's pixels, the last column included.
TEST_F(ChessSheet, ARectangleInPointsLandsOnTheCellsPixels) {
    writeSheet(490, 210);
    director->setContentScaleFactor(kLargeScale);
    const float cell = 70 / 4.266f;
    for (const auto& [row, col] : {std::pair{1, 1}, std::pair{2, 1}, std::pair{0, 6}}) {
        const auto piece = Chess::createWithSpriteFrameName(
            director->resources(), "res/chess.png", {{col * cell, row * cell}, {cell, cell}});
        ASSERT_TRUE(piece) << row << "," << col;
        EXPECT_EQ(piece->spriteFrame().geometry.rect, (Rect{{70.0f * col, 70.0f * row}, {70, 70}}));
        EXPECT_EQ(piece->getHuaSe(), 0) << "the caller sets the colour";
    }
    EXPECT_FALSE(Chess::createWithSpriteFrameName(director->resources(), "res/chess.png",
                                                  {{7 * cell, 0}, {cell, cell}}));
    EXPECT_FALSE(Chess::createWithSpriteFrameName(director->resources(), "res/chess.png",
                                                  {{0, 0}, {0, cell}}));
}

// The small set's picture is 115 x 49 pixels: cells of 16.4 pixels, the marker row cut short.
// Each sprite still shows its own cell's colour and nothing of a neighbour.
TEST_F(ChessSheet, ASmallSheetsCellsDrawTheirOwnPixelsOnly) {
    writeSheet(115, 49);
    director->setContentScaleFactor(1);
    auto scene = platform::Scene::create();
    std::vector<std::pair<platform::Sprite*, ChessCell>> shown;
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 7; ++col) {
            auto chess = Chess::createCell(director->resources(), {row, col});
            ASSERT_TRUE(chess) << row << "," << col;
            chess->setPosition(20.0f + 40 * col, 400.0f - 60 * row);
            chess->setScale(2);
            shown.emplace_back(scene->addChild(std::move(chess)), ChessCell{row, col});
        }
    }
    director->runWithScene(std::move(scene));
    director->stepFrame(0);
    ASSERT_TRUE(director->saveScreenshot(dir.file("shot.png")));
    const Surface shot = loadImage(dir.file("shot.png"));
    ASSERT_TRUE(shot);
    for (const auto& [sprite, cell] : shown) {
        const platform::Vec2 at = director->view().designToFrame(sprite->position());
        // the middle and a point near each corner, inside the sprite's two-times picture
        const std::pair<int, int> probes[] = {{0, 0}, {-13, -13}, {13, 13}, {13, -13}};
        for (const auto& [dx, dy] : probes) {
            EXPECT_TRUE(near(pixelAt(shot.get(), int(at.x) + dx, int(at.y) + dy),
                             cellColour(cell.sheetRow, cell.sheetColumn)))
                << cell.sheetRow << "," << cell.sheetColumn << " at " << dx << "," << dy;
        }
    }
}

TEST_F(ChessSheet, AMissingPictureGivesNoSprite) {
    EXPECT_FALSE(Chess::createPiece(director->resources(), board::kRedHorse));
    EXPECT_FALSE(Chess::createWithSpriteFrameName(director->resources(), "res/chess.png",
                                                  {{0, 0}, {16, 16}}));
}

}  // namespace
}  // namespace app
