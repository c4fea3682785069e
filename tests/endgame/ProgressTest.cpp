#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "endgame/Progress.h"

namespace endgame {
namespace {

TEST(Progress, RowsAreMarkedByTheirCollectionAndLevel) {
    struct Case {
        const char* stored;
        int collection;
        std::vector<bool> rows;  // of a list of four levels
        int count;
    };
    const Case cases[] = {
        {"", 1, {false, false, false, false}, 0},
        {"1,2|2,2", 1, {false, true, false, false}, 1},
        {"1,2|2,2", 2, {false, true, false, false}, 1},
        {"1,2|2,2", 3, {false, false, false, false}, 0},
        // Levels beyond the list count but mark nothing; entries are read whole, not by their
        // first character ("12,1" is no entry of collection 1).
        {"1,1|1,9|12,1|1,4", 1, {true, false, false, true}, 3},
        // What is not an entry is skipped, a repeated entry counted once.
        {"x|1,|,3|1,3|1,3|1,0|1,2junk|-1,2|1,2", 1, {false, true, true, false}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.stored) + " in collection " + std::to_string(c.collection));
        const Progress p = Progress::parse(c.stored);
        EXPECT_EQ(p.rowFlags(c.collection, 4), c.rows);
        EXPECT_EQ(p.count(c.collection), c.count);
    }
}

TEST(Progress, AddingKeepsWhatWasStoredAndNeverRepeatsAnEntry) {
    Progress p = Progress::parse("");
    EXPECT_TRUE(p.add(1, 3));
    EXPECT_EQ(p.text(), "1,3");
    EXPECT_FALSE(p.add(1, 3)) << "solving a puzzle twice";
    EXPECT_TRUE(p.add(6, 12));
    EXPECT_EQ(p.text(), "1,3|6,12");
    EXPECT_TRUE(p.solved(6, 12));

    // Entries this version does not read stay as they were.
    Progress old = Progress::parse("7,x|2,1");
    EXPECT_TRUE(old.add(2, 5));
    EXPECT_EQ(old.text(), "7,x|2,1|2,5");
    EXPECT_FALSE(old.add(0, 5));
    EXPECT_FALSE(old.add(2, 0));
    EXPECT_EQ(old.text(), "7,x|2,1|2,5");
}

TEST(IdList, KeepsEachPositiveIdOnceInOrder) {
    IdList ids = IdList::parse("5|x|3||5|-2|0|12");
    EXPECT_EQ(ids.ids(), (std::vector<int>{5, 3, 12}));
    EXPECT_FALSE(ids.add(3));
    EXPECT_TRUE(ids.add(7));
    EXPECT_TRUE(ids.remove(5));
    EXPECT_FALSE(ids.remove(5));
    EXPECT_EQ(ids.text(), "3|12|7");
    EXPECT_EQ(IdList::parse("").text(), "");
    EXPECT_TRUE(IdList::parse("").empty());
}

}  // namespace
}  // namespace endgame
