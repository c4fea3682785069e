// Paging, row windows and saved scroll positions of the library lists, without a screen.
#include <gtest/gtest.h>

#include "library/ListPaging.h"

namespace library {
namespace {

// Tests the arithmetic behind a list loaded in pages: a pager that hands out page numbers, a
// geometry that turns scroll offsets into rows, and the text form of a saved offset. After ask
// gives a number the pager waits until arrived, lost or stop is called. wantsNextPage joins pager
// and geometry: it wants more near the end of the rows, or when a saved position lies beyond them.
TEST(ListPagerTest, AsksPageByPageUntilAShortPageAndOnlyOneAtATime) {
    ListPager pager(50);
    EXPECT_EQ(pager.ask(), 0);
    EXPECT_EQ(pager.ask(), std::nullopt) << "page 0 is still awaited";
    pager.arrived(50);
    EXPECT_EQ(pager.ask(), 1);
    pager.arrived(50);
    EXPECT_EQ(pager.ask(), 2);
    pager.arrived(7);
    EXPECT_TRUE(pager.complete());
    EXPECT_EQ(pager.ask(), std::nullopt);
    EXPECT_EQ(pager.rows(), 107);
    EXPECT_EQ(pager.pagesReceived(), 3);
}

TEST(ListPagerTest, AnEmptyPageEndsTheListWithoutCountingAsAPage) {
    ListPager pager(50);
    ASSERT_EQ(pager.ask(), 0);
    pager.arrived(50);
    ASSERT_EQ(pager.ask(), 1);
    pager.arrived(0);  // the list held exactly one page
    EXPECT_TRUE(pager.complete());
    EXPECT_EQ(pager.pagesReceived(), 1);
}

TEST(ListPagerTest, ALostPageIsAskedAgainAndARefusedOneEndsThePaging) {
    ListPager pager(50);
    ASSERT_EQ(pager.ask(), 0);
    pager.arrived(50);
    ASSERT_EQ(pager.ask(), 1);
    pager.lost();
    // lost ends the wait without moving the page number on, so no rows are skipped.
    EXPECT_EQ(pager.ask(), 1) << "retry asks for the same page";
    pager.stop();
    EXPECT_TRUE(pager.complete());
    EXPECT_EQ(pager.ask(), std::nullopt);
    EXPECT_EQ(pager.rows(), 50) << "what arrived stays";
}

// A view of 400 with a decoration of 30 above rows of 50 and 20 of padding below.
constexpr ListGeometry kList{400, 30, 50, 20};

struct ShownCase {
    const char* what;
    float scrolled;
    int rows;
    // Half open: at the top the view ends 370 into the rows, and 370 / 50 = 7.4, so row 7 is
    // partly seen and the range is 0 to 8.
    RowRange shown;
};

TEST(ListGeometryTest, RowsShownAreThoseOverlappingTheView) {
    const ShownCase cases[] = {
        {"top of a long list", 0, 100, {0, 8}},
        {"scrolled past the decoration", 30, 100, {0, 8}},
        {"scrolled by one and a half rows", 105, 100, {1, 10}},
        {"a list shorter than the view", 0, 3, {0, 3}},
        {"no rows", 0, 0, {}},
        {"scrolled past the end", 9000, 100, {}},
    };
    for (const ShownCase& c : cases)
        EXPECT_EQ(kList.rowsShown(c.scrolled, c.rows), c.shown) << c.what;
    EXPECT_EQ(kList.rowsBetween(0, 20, 100), RowRange{}) << "only the decoration";
}

TEST(ListGeometryTest, ContentIsNeverShorterThanTheViewAndRowsNeededToScrollFollow) {
    EXPECT_EQ(kList.contentHeight(0), 400);
    EXPECT_EQ(kList.contentHeight(100), 30 + 5000 + 20);
    EXPECT_EQ(kList.maxScrolled(100), 5050 - 400);
    EXPECT_EQ(kList.rowsToScroll(0), 7);  // seven rows and the padding fill the view
    EXPECT_EQ(kList.rowsToScroll(4650), 100);
    // (4651 + 400 - 30 - 20) / 50 = 100.02, rounded up, since a part of a row still needs the
    // whole row.
    EXPECT_EQ(kList.rowsToScroll(4651), 101);
    // 32 rows give a height of 1650 and a furthest offset of 1250, which is 16 past the 1234 asked
    // for.
    EXPECT_LE(kList.maxScrolled(kList.rowsToScroll(1234)) - 1234, 50)
        << "just enough rows, not a page more";
}

struct NextPageCase {
    const char* what;
    int rowsArrived;  // in pages of 50: after full pages more may come, a short one ends it
    float scrolled;
    // The offset to restore, if any: 100 rows scroll to 4650 at most, so 6000 needs another page
    // and 3000 does not.
    std::optional<float> target;
    bool wants;
};

TEST(ListGeometryTest, TheNextPageIsAskedNearTheEndOrToReachASavedPosition) {
    const float reach = 400;
    const NextPageCase cases[] = {
        {"first page at its top", 50, 0, std::nullopt, false},
        {"first page scrolled near its end", 50, 2100, std::nullopt, true},
        {"two pages, halfway", 100, 2000, std::nullopt, false},
        {"a saved position on the third page", 100, 0, 6000.0f, true},
        {"a saved position already in reach", 100, 0, 3000.0f, false},
        {"a short page: nothing more to ask", 70, 3000, 9000.0f, false},
    };
    for (const NextPageCase& c : cases) {
        ListPager pager(50);
        int left = c.rowsArrived;
        for (; left > 0; left -= 50) {
            // Tests whether a number was given, not its value, so page 0 counts as true here.
            ASSERT_TRUE(pager.ask());
            pager.arrived(std::min(left, 50));
        }
        EXPECT_EQ(wantsNextPage(pager, kList, c.scrolled, reach, c.target), c.wants) << c.what;
    }
    ListPager waiting(50);
    ASSERT_TRUE(waiting.ask());
    EXPECT_FALSE(wantsNextPage(waiting, kList, 0, reach, 9000.0f)) << "one page at a time";
}

TEST(SavedScrollTest, PositionsRoundTripAndEverythingElseOpensAtTheTop) {
    EXPECT_EQ(savedScrollText(0), "0.000000");
    // The offset is stored negated with six decimals, so a saved position other than the top
    // starts with a minus sign and a positive number can be refused on reading.
    EXPECT_EQ(savedScrollText(1234.5f), "-1234.500000");
    EXPECT_EQ(savedScrollText(1000), "-1000.000000") << "never the fresh-list mark";
    EXPECT_EQ(readSavedScroll(savedScrollText(1234.5f)), 1234.5f);
    EXPECT_EQ(readSavedScroll("0.000000"), 0.0f);
    for (const char* notAPosition : {"1000", "", "abc", "-12px", "inf", "nan", "25.0"})
        EXPECT_EQ(readSavedScroll(notAPosition), std::nullopt) << notAPosition;
}

}  // namespace
}  // namespace library
