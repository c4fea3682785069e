#include "app/board/BoardView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "board/PositionText.h"
#include "platform/core/CoreTestSupport.h"
#include "platform/core/Scene.h"
#include "platform/core/Sprite.h"
#include "platform/core/Texture.h"

namespace app {
namespace {

using namespace platform::testing;
using platform::Vec2;

const std::string kAssets = TAVLON_ASSET_DIR;

enum class SceneKind { Viewer, Game };

const char* nameOf(SceneKind kind) {
    return kind == SceneKind::Viewer ? "viewer" : "game";
}

// Where the two board scenes put the board, from the visible area: the record viewer under its
// top bar and the title strips of its table area, the engine games in the middle. Full-screen
// backgrounds are 1536 x 2048 pixels (360 x 480 points); the top bar is 196 pixels high and
// the viewer's table area 1310.
BoardPlacement scenePlacement(SceneKind kind, const platform::Director& d, bool turned) {
    constexpr float kPixelsPerPoint = 2048.0f / 480.0f;
    constexpr float kBackgroundW = 1536 / kPixelsPerPoint, kBackgroundH = 2048 / kPixelsPerPoint;
    constexpr float kTopBarH = 196 / kPixelsPerPoint, kTableAreaH = 1310 / kPixelsPerPoint;
    const platform::Size visible = d.visibleSize();
    const Vec2 centre = d.visibleOrigin() + Vec2{visible.width / 2, visible.height / 2};
    const float s = visible.width / kBackgroundW;
    if (kind == SceneKind::Game) return {centre, s, turned};
    const float top = centre.y + kBackgroundH * s / 2;  // the page's top edge
    const float tableTop = top - kTopBarH * s;
    return {{centre.x, tableTop - 0.535f * kTableAreaH * s}, s, turned};
}

// A director as the app makes it for a frame: 320 x 480 design cropped to fill, the picture
// set of the frame's content scale first on the search path.
std::unique_ptr<platform::Director> appDirector(int width, int height) {
    const float scale = platform::contentScaleForFrameHeight(float(height));
    const std::string set = scale > 4   ? kAssets
                            : scale > 2 ? kAssets + "-medium"
                                        : kAssets + "-small";
    auto director = makeDirector(width, height, {set, kAssets});
    if (!director) return nullptr;
    director->setDesignResolution({320, 480}, platform::ResolutionPolicy::NoBorder);
    director->setContentScaleFactor(scale);
    return director;
}

board::BoardGrid gridOf(std::string_view fen) {
    const auto parsed = board::parseFen(fen);
    EXPECT_TRUE(parsed) << fen;
    return parsed ? parsed.value().grid : board::BoardGrid{};
}

// Thirty pieces, a black cannon just arrived on red's side from (7, 2) to (6, 5).
constexpr std::string_view kMiddlegame =
    "2bakab1r/r8/1cn3n2/p3p1p1p/2C6/6c2/P3P1P1P/2N1C1N2/R8/2BAKAB1R w";

class BoardViewTest : public ::testing::Test {
  protected:
    void SetUp() override {
        director = appDirector(320, 480);
        ASSERT_TRUE(director);
        auto made = platform::Scene::create();
        scene = made.get();
        auto board = BoardView::create(director->resources(), kViewerMarkers);
        view = board.get();
        view->setPlacement(scenePlacement(SceneKind::Viewer, *director, false));
        scene->addChild(std::move(board));
        director->runWithScene(std::move(made));
        director->stepFrame(0);
    }

    // Every sprite stands on its cell, shows the cell's piece and is drawn 1.25 x the scale.
    void expectPiecesOf(const board::BoardGrid& grid) {
        const BoardGeometry& g = view->geometry();
        for (int row = 0; row < 10; ++row) {
            for (int col = 0; col < 9; ++col) {
                const Chess* piece = view->pieceAt({col, row});
                const auto cell = chessCellOf(grid[row][col]);
                ASSERT_EQ(piece != nullptr, cell.has_value()) << col << "," << row;
                if (!piece) continue;
                EXPECT_EQ(piece->getHuaSe(), cell->sheetRow) << col << "," << row;
                EXPECT_EQ(piece->getNum(), cell->sheetColumn) << col << "," << row;
                // cut from the piece picture's cell of that colour and kind
                const auto& frame = piece->spriteFrame();
                ASSERT_EQ(frame.texture, director->resources().texture(kPieceSheetFile));
                const float side = frame.texture->pixelWidth() / 7.0f;
                EXPECT_NEAR(frame.geometry.rect.origin.x / side, cell->sheetColumn, 0.1);
                EXPECT_NEAR(frame.geometry.rect.origin.y / side, cell->sheetRow, 0.1);
                EXPECT_EQ(piece->position(), g.cellCenter({col, row}));
                EXPECT_FLOAT_EQ(piece->scaleX(), 1.25f * g.placement().scale);
                EXPECT_TRUE(piece->isVisibleInTree());
            }
        }
    }

    std::size_t spriteCount(std::string_view name) const {
        std::size_t n = 0;
        for (const platform::Node* child : view->children()) n += child->name() == name;
        return n;
    }

    std::unique_ptr<platform::Director> director;
    platform::Scene* scene = nullptr;
    BoardView* view = nullptr;
};

TEST_F(BoardViewTest, ShowsEachPieceOfThePositionOnItsCellNormalOrTurned) {
    for (const auto& grid : {board::startGrid(), gridOf(kMiddlegame)}) {
        for (const bool turned : {false, true}) {
            view->setTurned(turned);
            view->showPosition(grid, board::kBlack);
            expectPiecesOf(grid);
            EXPECT_EQ(view->gridOnShow(), grid);
            EXPECT_EQ(view->sideOnShow(), board::kBlack);
        }
    }
    EXPECT_EQ(spriteCount("piece"), 30u) << "the middlegame has 30 pieces, none left behind";
}

// A move changes two cells: only those get new sprites, the other 30 stay as they were.
TEST_F(BoardViewTest, RedrawingAfterAMoveReplacesOnlyTheCellsThatChanged) {
    board::BoardGrid grid = board::startGrid();
    view->showPosition(grid, board::kRed);
    const Chess* untouched = view->pieceAt({0, 0});
    const Chess* capturer = view->pieceAt({1, 7});
    grid[0][1] = grid[7][1];  // the red cannon takes the black horse
    grid[7][1] = board::kEmpty;
    view->showPosition(grid, board::kBlack);
    expectPiecesOf(grid);
    EXPECT_EQ(view->pieceAt({0, 0}), untouched);
    EXPECT_EQ(view->pieceAt({1, 7}), nullptr);
    ASSERT_NE(view->pieceAt({1, 0}), nullptr);
    EXPECT_NE(view->pieceAt({1, 0}), capturer);
    EXPECT_EQ(view->pieceAt({1, 0})->getHuaSe(), 1);
    EXPECT_EQ(spriteCount("piece"), 31u);
    view->showPosition(board::BoardGrid{}, board::kRed);
    EXPECT_EQ(spriteCount("piece"), 0u);
}

TEST_F(BoardViewTest, CodesThatAreNoPieceShowNothing) {
    board::BoardGrid grid{};
    grid[0][0] = 15;
    grid[9][8] = -3;
    grid[5][4] = board::kRedSoldier;
    view->showPosition(grid, board::kRed);
    EXPECT_EQ(view->pieceAt({0, 0}), nullptr);
    EXPECT_EQ(view->pieceAt({8, 9}), nullptr);
    EXPECT_NE(view->pieceAt({4, 5}), nullptr);
    EXPECT_EQ(view->pieceAt({9, 0}), nullptr) << "off the grid";
    director->stepFrame(0.016f);
}

// The record viewer frames the destination (marker 0) and dots the origin (marker 1); the
// engine games the other way round. Both show a selected piece with the destination marker.
TEST_F(BoardViewTest, MarkersStandOnTheirCellsWithEachScenesPictures) {
    for (const MarkerPictures pictures : {kViewerMarkers, kMatchMarkers}) {
        auto made = BoardView::create(director->resources(), pictures);
        BoardView* board = scene->addChild(std::move(made));
        for (const bool turned : {false, true}) {
            board->setPlacement(scenePlacement(SceneKind::Game, *director, turned));
            const Chess* from = board->originMarker();
            const Chess* to = board->destinationMarker();
            ASSERT_TRUE(from && to);
            EXPECT_EQ(from->getHuaSe(), kMarkerRow);
            EXPECT_EQ(from->getNum(), pictures.origin);
            EXPECT_EQ(to->getNum(), pictures.destination);
            EXPECT_FALSE(from->isVisible() || to->isVisible()) << "no marker before a move";

            board->setMarkers({Cell{7, 7}, Cell{4, 7}});
            EXPECT_TRUE(from->isVisible() && to->isVisible());
            EXPECT_EQ(from->position(), board->geometry().cellCenter({7, 7}));
            EXPECT_EQ(to->position(), board->geometry().cellCenter({4, 7}));
            EXPECT_FLOAT_EQ(to->scaleX(), board->geometry().pieceScale());

            board->setSelection(Cell{1, 9});
            EXPECT_FALSE(from->isVisible());
            EXPECT_EQ(to->position(), board->geometry().cellCenter({1, 9}));

            board->setMarkers({Cell{9, 0}, Cell{0, 10}});
            EXPECT_FALSE(from->isVisible() || to->isVisible()) << "cells off the grid";
            board->setMarkers({});
        }
        scene->removeChild(board);
    }
}

TEST_F(BoardViewTest, TurningMovesPiecesAndMarkersAndShowsTheNumbersFromBlacksSide) {
    view->showPosition(board::startGrid(), board::kRed);
    view->setMarkers({Cell{7, 7}, Cell{4, 7}});
    const Vec2 before = view->pieceAt({0, 9})->position();
    view->setTurned(true);
    const BoardGeometry& g = view->geometry();
    EXPECT_TRUE(view->isTurned());
    EXPECT_EQ(view->pieceAt({0, 9})->position(), g.cellCenter({0, 9}));
    EXPECT_NE(view->pieceAt({0, 9})->position(), before);
    EXPECT_EQ(view->destinationMarker()->position(), g.cellCenter({4, 7}));
    auto* picture = static_cast<platform::Sprite*>(view->getChildByName("board"));
    auto* numbers = static_cast<platform::Sprite*>(view->getChildByName("boardNumbers"));
    ASSERT_TRUE(picture && numbers);
    EXPECT_FLOAT_EQ(picture->rotation(), 180);
    EXPECT_FLOAT_EQ(numbers->rotation(), 0) << "numbers stay upright";
    const auto turnedNumbers = director->resources().texture(BoardView::kTurnedNumbersFile);
    EXPECT_EQ(numbers->spriteFrame().texture, turnedNumbers);
    view->setTurned(false);
    EXPECT_EQ(view->pieceAt({0, 9})->position(), before);
    EXPECT_FLOAT_EQ(picture->rotation(), 0);
    EXPECT_NE(numbers->spriteFrame().texture, turnedNumbers);
}

// What a user does: tap the piece drawn at the lower left of a turned board, through the
// director and a scene's touch listener, as the record viewer's research mode does.
TEST_F(BoardViewTest, TappingTheLowerLeftPieceOfATurnedBoardGivesTheTopRightCell) {
    view->showPosition(board::startGrid(), board::kRed);
    view->setTurned(true);
    std::optional<Cell> tapped;
    platform::TouchListener listener;
    listener.onBegan = [&](const platform::Touch& t) {
        tapped = view->cellAtWorld(t.location);
        return true;
    };
    listener.swallowTouches = true;
    scene->addTouchListener(std::move(listener));
    const Chess* lowerLeft = nullptr;
    for (const platform::Node* child : view->children()) {
        if (child->name() != "piece") continue;
        const Vec2 p = child->position();
        if (!lowerLeft || p.x + p.y < lowerLeft->position().x + lowerLeft->position().y) {
            lowerLeft = static_cast<const Chess*>(child);
        }
    }
    ASSERT_TRUE(lowerLeft);
    EXPECT_EQ(lowerLeft, view->pieceAt({8, 0}));
    const Vec2 pixel = director->view().designToFrame(lowerLeft->position());
    director->touchBegan(0, pixel);
    director->touchEnded(0, pixel);
    ASSERT_TRUE(tapped);
    EXPECT_EQ(*tapped, (Cell{8, 0}));
    // the probe the scripted driver taps through points at the same place
    EXPECT_EQ(view->cellCenterInWorld(8, 0), lowerLeft->position());
}

TEST(BoardViewWithoutPictures, DrawsNothingButStillMapsCells) {
    auto director = makeDirector(320, 480, {});
    ASSERT_TRUE(director);
    auto view = BoardView::create(director->resources(), kMatchMarkers);
    view->setPlacement({{160, 240}, 1, true});
    view->showPosition(board::startGrid(), board::kRed);
    view->setMarkers({Cell{0, 0}, Cell{1, 1}});
    EXPECT_EQ(view->childCount(), 0u);
    EXPECT_EQ(view->pieceAt({0, 0}), nullptr);
    EXPECT_EQ(view->originMarker(), nullptr);
    EXPECT_EQ(view->geometry().pictureSize(), BoardGeometry::kNominalSize);
    EXPECT_EQ(view->cellAtWorld(view->cellCenterInWorld(3, 4)), (Cell{3, 4}));
    EXPECT_EQ(view->gridOnShow(), board::startGrid()) << "the probe still tells the position";
}

// --- the board as drawn ---------------------------------------------------------------------

double luminance(platform::Color4B c) {
    return 0.299 * c.r + 0.587 * c.g + 0.114 * c.b;
}

// One rendered frame of a board scene at a frame size, placed as that scene places it.
class RenderedBoard {
  public:
    RenderedBoard(platform::Director& director, SceneKind kind, bool turned, TempDir& dir)
        : director_(director), dir_(dir) {
        auto scene = platform::Scene::create();
        auto board = BoardView::create(director.resources(),
                                       kind == SceneKind::Viewer ? kViewerMarkers : kMatchMarkers);
        board->setPlacement(scenePlacement(kind, director, turned));
        view_ = scene->addChild(std::move(board));
        director.runWithScene(std::move(scene));
        director.stepFrame(0);
    }

    BoardView& view() { return *view_; }
    Surface shoot(const std::string& name) {
        director_.stepFrame(0);
        const std::string path = dir_.file(name);
        std::string error;
        EXPECT_TRUE(director_.saveScreenshot(path, &error)) << error;
        return loadImage(path);
    }
    // A cell's centre in frame pixels (y down) and one grid pitch there.
    Vec2 pixelOf(Cell cell) const {
        return director_.view().designToFrame(view_->cellCenterInWorld(cell.col, cell.row));
    }
    double pitchPixels() const {
        return view_->geometry().columnPitch() * director_.view().scaleX();
    }

  private:
    platform::Director& director_;
    TempDir& dir_;
    BoardView* view_ = nullptr;
};

// The middle of the dark line that crosses the segment from `at - axis * reach` to
// `at + axis * reach` (axis (1, 0) or (0, 1)), nearest to `at`, as an offset from `at` along
// the axis, in frame pixels; nothing if the
// segment crosses no line. Lines are runs of pixels well darker than the wood around them
// (thin lines on a small frame are anti-aliased to a single mid-dark pixel), weighted by how
// much darker they are.
std::optional<double> lineOffset(const SDL_Surface* shot, Vec2 at, Vec2 axis, double reach) {
    // pixel i covers [i, i + 1): its middle is i + 0.5
    const bool alongX = axis.x != 0;
    const double from = alongX ? at.x : at.y;
    std::vector<std::pair<double, double>> profile;  // offset of a pixel's middle, luminance
    for (int i = int(std::floor(from - reach)); i <= int(std::floor(from + reach)); ++i) {
        const int x = alongX ? i : int(std::floor(at.x)), y = alongX ? int(std::floor(at.y)) : i;
        if (x < 0 || y < 0 || x >= shot->w || y >= shot->h) continue;
        profile.emplace_back(i + 0.5 - from, luminance(pixelAt(shot, x, y)));
    }
    if (profile.empty()) return std::nullopt;
    std::vector<double> sorted;
    for (const auto& [k, l] : profile) sorted.push_back(l);
    std::nth_element(sorted.begin(), sorted.begin() + sorted.size() / 2, sorted.end());
    const double ink = sorted[sorted.size() / 2] - 35;
    std::optional<double> best;
    double weight = 0, moment = 0;
    const auto closeRun = [&] {
        if (weight > 0 && (!best || std::abs(moment / weight) < std::abs(*best))) {
            best = moment / weight;
        }
        weight = moment = 0;
    };
    for (const auto& [k, l] : profile) {
        if (l < ink) {
            weight += ink - l;
            moment += (ink - l) * k;
        } else {
            closeRun();
        }
    }
    closeRun();
    return best;
}

// The middle of the bounds of the lit pixels within `reach` of `at` on a black frame.
std::optional<Vec2> litMiddle(const SDL_Surface* shot, Vec2 at, double reach) {
    int minX = INT32_MAX, minY = INT32_MAX, maxX = INT32_MIN, maxY = INT32_MIN;
    for (int y = int(at.y - reach); y <= int(at.y + reach); ++y) {
        for (int x = int(at.x - reach); x <= int(at.x + reach); ++x) {
            if (x < 0 || y < 0 || x >= shot->w || y >= shot->h) continue;
            if (luminance(pixelAt(shot, x, y)) > 40) {
                minX = std::min(minX, x), maxX = std::max(maxX, x);
                minY = std::min(minY, y), maxY = std::max(maxY, y);
            }
        }
    }
    if (minX > maxX) return std::nullopt;
    return Vec2{(minX + maxX + 1) / 2.0f, (minY + maxY + 1) / 2.0f};  // pixel i spans [i, i + 1)
}

constexpr double kTolerance = 0.05;  // of a pitch

// Runs `check` on the board as each scene places it, normal and turned, on a phone frame of
// the medium and of the large picture set; `name` reads like "viewer-540x960-turned".
void forEachSceneBoard(const std::function<void(RenderedBoard&, platform::Director&,
                                                const std::string& name)>& check) {
    TempDir dir;
    for (const auto& [width, height] : {std::pair{540, 960}, std::pair{1080, 1920}}) {
        auto director = appDirector(width, height);
        ASSERT_TRUE(director);
        for (const SceneKind kind : {SceneKind::Viewer, SceneKind::Game}) {
            for (const bool turned : {false, true}) {
                const std::string name = std::string(nameOf(kind)) + "-" + std::to_string(width) +
                                         "x" + std::to_string(height) + (turned ? "-turned" : "");
                SCOPED_TRACE(name);
                RenderedBoard board(*director, kind, turned, dir);
                check(board, *director, name);
            }
        }
    }
}

// Where the board picture, drawn as each scene draws it, has its grid lines: every crossing
// lies within a twentieth of a pitch of the cell centre the geometry gives.
TEST(BoardAsDrawn, TheGridCrossingsAreWhereTheGeometryPutsTheCells) {
    forEachSceneBoard([](RenderedBoard& board, platform::Director&, const std::string&) {
        const Surface shot = board.shoot("grid.png");
        ASSERT_TRUE(shot);
        const double pitch = board.pitchPixels(), reach = 0.3 * pitch;
        // each rank measured between the two outer pairs of files, each file between the two
        // outer pairs of ranks: clear of the palace, the river words and the point marks
        const auto measure = [&](Cell a, Cell b, Vec2 axis, const std::string& what) {
            const Vec2 pa = board.pixelOf(a), pb = board.pixelOf(b);
            const Vec2 mid{(pa.x + pb.x) / 2, (pa.y + pb.y) / 2};
            const auto off = lineOffset(shot.get(), mid, axis, reach);
            EXPECT_TRUE(off) << "no line on " << what;
            if (!off) return 0.0;
            EXPECT_LT(std::abs(*off) / pitch, kTolerance) << what;
            return (axis.x != 0 ? mid.x : mid.y) + *off;
        };
        double rankY[10], fileX[9];
        for (int r = 0; r < 10; ++r) {
            const std::string what = "rank " + std::to_string(r);
            rankY[r] =
                (measure({0, r}, {1, r}, {0, 1}, what) + measure({7, r}, {8, r}, {0, 1}, what)) / 2;
        }
        for (int c = 0; c < 9; ++c) {
            const std::string what = "file " + std::to_string(c);
            fileX[c] =
                (measure({c, 0}, {c, 1}, {1, 0}, what) + measure({c, 8}, {c, 9}, {1, 0}, what)) / 2;
        }
        for (int r = 0; r < 10; ++r) {
            for (int c = 0; c < 9; ++c) {
                const Vec2 cell = board.pixelOf({c, r});
                EXPECT_LT(std::hypot(fileX[c] - cell.x, rankY[r] - cell.y) / pitch, kTolerance)
                    << "crossing of cell " << c << "," << r;
            }
        }
    });
}

// Every piece is drawn centred on its cell, whose centre the test above finds on a crossing.
// The discs are measured on black with the board picture hidden, since a disc's rim can be
// as light as the wood, and on every other cell at a time, so no two discs touch.
TEST(BoardAsDrawn, EveryPieceIsCentredOnItsCell) {
    forEachSceneBoard([](RenderedBoard& board, platform::Director&, const std::string&) {
        for (const char* picture : {"board", "boardNumbers"}) {
            board.view().getChildByName(picture)->setVisible(false);
        }
        const double pitch = board.pitchPixels();
        for (const int parity : {0, 1}) {
            board::BoardGrid grid{};
            for (int r = 0; r < 10; ++r) {
                for (int c = 0; c < 9; ++c) {
                    if ((c + r) % 2 == parity) grid[r][c] = 1 + (c + 9 * r) % 14;
                }
            }
            board.view().showPosition(grid, board::kRed);
            const Surface shot = board.shoot("pieces.png");
            ASSERT_TRUE(shot);
            for (int r = 0; r < 10; ++r) {
                for (int c = 0; c < 9; ++c) {
                    if (grid[r][c] == board::kEmpty) continue;
                    const Vec2 want = board.pixelOf({c, r});
                    const auto got = litMiddle(shot.get(), want, 0.6 * pitch);
                    ASSERT_TRUE(got) << "nothing drawn on " << c << "," << r;
                    EXPECT_LT(std::hypot(got->x - want.x, got->y - want.y) / pitch, kTolerance)
                        << "piece " << grid[r][c] << " on " << c << "," << r;
                }
            }
        }
    });
}

// Screenshots of the start position (a piece selected) and a middlegame (the last move
// marked) as each scene shows them, normal and turned, to look at; written only when
// TAVLON_KEEP_SHOTS names a folder.
TEST(BoardAsDrawn, Screenshots) {
    const char* keep = std::getenv("TAVLON_KEEP_SHOTS");
    if (!keep) GTEST_SKIP() << "set TAVLON_KEEP_SHOTS=<folder> to write the board screenshots";
    std::filesystem::create_directories(keep);
    forEachSceneBoard(
        [keep](RenderedBoard& board, platform::Director& director, const std::string& name) {
            board.view().showPosition(board::startGrid(), board::kRed);
            board.view().setSelection(Cell{7, 7});
            EXPECT_TRUE(director.saveScreenshot(std::string(keep) + "/start-" + name + ".png"));
            board.view().showPosition(gridOf(kMiddlegame), board::kRed);
            board.view().setMarkers({Cell{7, 2}, Cell{6, 5}});
            EXPECT_TRUE(director.saveScreenshot(std::string(keep) + "/middle-" + name + ".png"));
        });
}

}  // namespace
}  // namespace app
