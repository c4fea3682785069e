#include "app/board/BoardGeometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace app {
namespace {

using platform::Size;
using platform::Vec2;

// Placements as the scenes make them: the record viewer below its top bars at the scene scale
// of the full-screen background, the engine games centred; at the design size and on a phone.
struct Case {
    const char* name;
    BoardPlacement placement;
    Size picture;
};

std::vector<Case> placements() {
    const Size large{691 / 4.2666667f, 883 / 4.2666667f}, small{162, 207};
    std::vector<Case> cases;
    for (const bool turned : {false, true}) {
        cases.push_back({"viewer 320x480", {{160, 254.4f}, 0.8889f, turned}, large});
        cases.push_back({"viewer 540x960", {{135, 301.2f}, 0.75f, turned}, large});
        cases.push_back({"game 540x960", {{135, 240}, 0.75f, turned}, large});
        cases.push_back({"game 320x480", {{160, 240}, 0.8889f, turned}, small});
        cases.push_back({"odd origin", {{-37.5f, 1000.25f}, 2.5f, turned}, small});
    }
    return cases;
}

std::string label(const Case& c) {
    return std::string(c.name) + (c.placement.turned ? " turned" : "");
}

TEST(BoardGeometry, EveryCellIsFoundAgainAtItsOwnCentre) {
    for (const Case& c : placements()) {
        const BoardGeometry g(c.placement, c.picture);
        for (int row = 0; row < 10; ++row) {
            for (int col = 0; col < 9; ++col) {
                const auto found = g.cellAt(g.cellCenter({col, row}));
                ASSERT_TRUE(found) << label(c) << " " << col << "," << row;
                EXPECT_EQ(*found, (Cell{col, row})) << label(c);
            }
        }
    }
}

// A tap just inside the edge of a cell's area still selects it; just past the edge it selects
// the neighbour, or nothing beyond the outer lines. The neighbour is seen on screen, so on a
// turned board a step to the right is a step to a lower column.
TEST(BoardGeometry, TapsNearACellEdgeGoToTheCellOnTheirSide) {
    struct Step {
        float dx, dy;  // in pitches, screen directions (y up)
        int dcol, drow;
    };
    const Step steps[] = {{0.49f, 0, 0, 0},       {-0.49f, 0, 0, 0},    {0, 0.49f, 0, 0},
                          {0, -0.49f, 0, 0},      {0.49f, 0.49f, 0, 0}, {0.51f, 0, 1, 0},
                          {-0.51f, 0, -1, 0},     {0, 0.51f, 0, -1},    {0, -0.51f, 0, 1},
                          {-0.51f, -0.51f, -1, 1}};
    for (const Case& c : placements()) {
        const BoardGeometry g(c.placement, c.picture);
        const int flip = c.placement.turned ? -1 : 1;
        for (int row = 0; row < 10; ++row) {
            for (int col = 0; col < 9; ++col) {
                const Vec2 centre = g.cellCenter({col, row});
                for (const Step& s : steps) {
                    const Vec2 tap{centre.x + s.dx * g.columnPitch(),
                                   centre.y + s.dy * g.rowPitch()};
                    const Cell want{col + flip * s.dcol, row + flip * s.drow};
                    const bool onGrid =
                        want.col >= 0 && want.col < 9 && want.row >= 0 && want.row < 10;
                    const auto got = g.cellAt(tap);
                    ASSERT_EQ(got.has_value(), onGrid) << label(c) << " cell " << col << "," << row
                                                       << " step " << s.dx << "," << s.dy;
                    if (onGrid) {
                        EXPECT_EQ(*got, want) << label(c) << " " << col << "," << row;
                    }
                }
            }
        }
    }
}

TEST(BoardGeometry, PointsOffTheGridGiveNoCell) {
    for (const Case& c : placements()) {
        const BoardGeometry g(c.placement, c.picture);
        const platform::Rect r = g.pictureRect();
        const float inf = std::numeric_limits<float>::infinity();
        const Vec2 off[] = {
            {r.minX() - 1, r.minY() + r.size.height / 2},                   // left of the picture
            {r.maxX() + 1, r.minY() + r.size.height / 2},                   // right of it
            {r.minX() + r.size.width / 2, r.maxY() - 0.3f * g.rowPitch()},  // top margin
            {r.minX() + r.size.width / 2, r.minY() + 0.3f * g.rowPitch()},  // bottom margin
            {r.minX(), r.minY()},
            {r.maxX(), r.maxY()},
            {1e9f, -1e9f},
            {std::nanf(""), r.minY() + r.size.height / 2},
            {r.minX() + r.size.width / 2, inf},
        };
        for (const Vec2 p : off) {
            EXPECT_FALSE(g.cellAt(p)) << label(c) << " at " << p.x << "," << p.y;
        }
    }
}

TEST(BoardGeometry, ATurnedBoardIsThePictureHalfTurnedAboutItsCentre) {
    for (const Case& c : placements()) {
        if (c.placement.turned) continue;
        BoardPlacement turned = c.placement;
        turned.turned = true;
        const BoardGeometry normal(c.placement, c.picture), half(turned, c.picture);
        const Vec2 centre = c.placement.center;
        for (int row = 0; row < 10; ++row) {
            for (int col = 0; col < 9; ++col) {
                const Vec2 a = normal.cellCenter({col, row}), b = half.cellCenter({col, row});
                EXPECT_NEAR(a.x + b.x, 2 * centre.x, 1e-3) << label(c);
                EXPECT_NEAR(a.y + b.y, 2 * centre.y, 1e-3) << label(c);
                // the grid turns onto itself: the turned cell sits on a crossing of the picture
                const Vec2 mirror = normal.cellCenter({8 - col, 9 - row});
                EXPECT_NEAR(b.x, mirror.x, 1e-3) << label(c);
                EXPECT_NEAR(b.y, mirror.y, 1e-3) << label(c);
            }
        }
    }
}

// The piece a user sees at the lower left: red's left chariot on a normal board, black's right
// chariot (grid cell (8, 0), the top right of the grid) on a turned one.
TEST(BoardGeometry, TheLowerLeftCellIsTheTopRightOfTheGridWhenTurned) {
    for (const Case& c : placements()) {
        const BoardGeometry g(c.placement, c.picture);
        Cell lowerLeft{-1, -1};
        Vec2 best{std::numeric_limits<float>::max(), std::numeric_limits<float>::max()};
        for (int row = 0; row < 10; ++row) {
            for (int col = 0; col < 9; ++col) {
                const Vec2 p = g.cellCenter({col, row});
                if (p.x + p.y < best.x + best.y) best = p, lowerLeft = {col, row};
            }
        }
        EXPECT_EQ(lowerLeft, c.placement.turned ? (Cell{8, 0}) : (Cell{0, 9})) << label(c);
        const platform::Rect r = g.pictureRect();
        const Vec2 nearCorner{r.minX() + 0.6f * g.columnPitch(), r.minY() + 1.4f * g.rowPitch()};
        ASSERT_TRUE(g.cellAt(nearCorner)) << label(c);
        EXPECT_EQ(*g.cellAt(nearCorner), lowerLeft) << label(c);
    }
}

TEST(BoardGeometry, ADegenerateScaleOrPictureNeverYieldsACell) {
    const BoardGeometry zero({{100, 100}, 0, false});
    EXPECT_FALSE(zero.cellAt({100, 100}));
    EXPECT_FALSE(BoardGeometry({{0, 0}, -1, true}).cellAt({0, 0}));
    // an unknown picture size falls back to the nominal one instead of dividing by zero
    const BoardGeometry unknown({{0, 0}, 1, false}, {0, 0});
    EXPECT_EQ(unknown.pictureSize(), BoardGeometry::kNominalSize);
    EXPECT_EQ(unknown.cellAt(unknown.cellCenter({4, 5})), (Cell{4, 5}));
}

}  // namespace
}  // namespace app
