// The three list answers as the server may really send them: whole, short, damaged.
#include <gtest/gtest.h>

#include "library/ListEntries.h"

namespace library {
namespace {

// Runs JSON bodies through the parser into the readers for folders, collections and games, and
// checks what survives. A damaged entry is dropped or given a default, and the rest of the list is
// still read. Folders and collections come from the "list" member, games from parallel arrays at
// the root. The last test cuts a collection's title from the start of a game's text.
net::JsonView rootOf(const char* body) {
    return net::Answer::parse(body).root();
}

TEST(ListEntriesTest, FoldersAndCollectionsNeedAnIdAndANameAndTolerateTheRest) {
    const auto folders = readFolders(rootOf(R"({"status":1,"list":[
        {"id":7,"name":"各地杯賽","fisrt":true,"dateStr":"2010年"},
        {"id":8,"name":"象甲聯賽","fisrt":"yes","dateStr":5},
        {"name":"no id"}, {"id":0,"name":"id 0 is no folder"}, {"id":"9","name":"id as text"},
        {"id":10}, "a string", 11, null,
        {"id":12,"name":"盲棋表演賽"}]})")["list"]);
    // Ids 7, 8 and 12 are left: a missing, zero or textual id, a missing name or an element that
    // is no object costs only that entry and does not end the read.
    ASSERT_EQ(folders.size(), 3u);
    EXPECT_EQ(folders[0].id, 7);
    EXPECT_TRUE(folders[0].isNew);
    EXPECT_EQ(folders[0].dateStr, "2010年");
    EXPECT_FALSE(folders[1].isNew) << "only true is new";
    EXPECT_EQ(folders[1].dateStr, "");
    EXPECT_EQ(folders[2].name, "盲棋表演賽");

    const auto collections = readCollections(rootOf(R"({"list":[
        {"id":481,"name":"2010年北武當山杯","cbrsize":87},
        {"id":482,"name":"no size"}, {"id":483,"name":"size as text","cbrsize":"30"},
        {"id":484,"name":"negative","cbrsize":-3}, {"id":485,"cbrsize":3}]})")["list"]);
    // 485 goes for want of a name; a missing, textual or negative size counts as 0 games and does
    // not cost the entry.
    ASSERT_EQ(collections.size(), 4u);
    EXPECT_EQ(collections[0].games, 87);
    EXPECT_EQ(collections[1].games, 0);
    EXPECT_EQ(collections[2].games, 0);
    EXPECT_EQ(collections[3].games, 0);

    // Looking up the list must work even on a root that is an array or comes from a failed parse,
    // and give an empty result.
    for (const char* noList : {R"({"status":1})", R"({"list":{"id":1}})", "[]", "not json", ""}) {
        EXPECT_TRUE(readFolders(rootOf(noList)["list"]).empty()) << noList;
        EXPECT_TRUE(readCollections(rootOf(noList)["list"]).empty()) << noList;
    }
}

struct GamesCase {
    const char* what;
    const char* body;
    std::vector<int> listed;  // the game indexes listed, in order
    // Follows the titles array in these cases, not the number of games listed: three titles with
    // one mark give 3 though one game is listed.
    int size;                 // what the viewer is told the collection holds
};

TEST(ListEntriesTest, GamesAreListedOnlyWhereEveryArrayHasAnElement) {
    const GamesCase cases[] = {
        {"five games, the second without moves",
         R"({"events":["a","b","c","d","e"],"titles":["A","B","C","D","E"],
             "steps":[10,0,30,40,50],"lbls":[false,false,true,false,false]})",
         {0, 2, 3, 4},
         5},
        {"titles shorter than the rest",
         R"({"events":["a","b","c"],"titles":["A"],"steps":[1,2,3],"lbls":[false,false,false]})",
         {0},
         1},
        {"marks shorter than the rest",
         R"({"events":["a","b","c"],"titles":["A","B","C"],"steps":[1,2,3],"lbls":[true]})",
         {0},
         3},
        {"an event that is no string, steps as text and as a fraction",
         R"({"events":[1,"b","c","d"],"titles":["A","B","C","D"],"steps":[1,"2",3.5,4],
             "lbls":[false,false,false,false]})",
         {3},
         4},
        {"no arrays at all", R"({"status":1,"mtitle":"x"})", {}, 0},
        {"arrays as objects",
         R"({"events":{"0":"a"},"titles":["A"],"steps":[1],"lbls":[false]})",
         {},
         1},
    };
    for (const GamesCase& c : cases) {
        const GameList list = readGames(rootOf(c.body));
        std::vector<int> listed;
        // The index is the position in the answer's arrays, so dropping the game with 0 steps
        // gives 0, 2, 3, 4 and no renumbering.
        for (const GameEntry& g : list.games) listed.push_back(g.index);
        EXPECT_EQ(listed, c.listed) << c.what;
        EXPECT_EQ(list.size, c.size) << c.what;
    }
}

TEST(ListEntriesTest, AGameKeepsItsTextsItsMovesAndItsMark) {
    const GameList list = readGames(rootOf(R"({"status":1,"mtitle":"2010年北武當山杯",
        "events":["第1輪","第2輪"],"titles":[null,"呂欽 先胜 胡榮華"],"steps":[68,12],
        "lbls":[true,1]})"));
    EXPECT_EQ(list.title, "2010年北武當山杯");
    ASSERT_EQ(list.games.size(), 2u);
    EXPECT_EQ(list.games[0].event, "第1輪");
    // Unlike an event that is no string, a null title keeps the game and reads as one blank.
    EXPECT_EQ(list.games[0].title, " ") << "a title that is no string";
    EXPECT_EQ(list.games[0].moves, 68);
    EXPECT_TRUE(list.games[0].marked);
    EXPECT_EQ(list.games[1].title, "呂欽 先胜 胡榮華");
    EXPECT_FALSE(list.games[1].marked) << "a mark is true, not 1";
}

TEST(ListEntriesTest, AGameLineLeavesOutTheCollectionTitleItBeginsWith) {
    const std::string title = "2010年北武當山杯全國象棋精英賽";
    EXPECT_EQ(eventBeyondTitle(title + " 呂梁隊 梁輝遠 勝 呂梁隊 周小平", title),
              "呂梁隊 梁輝遠 勝 呂梁隊 周小平");
    // The collection title goes on with （2）, so what is cut is the beginning both texts share,
    // provided it ends at a blank in the event.
    EXPECT_EQ(eventBeyondTitle(title + " 第2輪", title + "（2）"), "第2輪") << "a part of it";
    EXPECT_EQ(eventBeyondTitle(title, title), title) << "nothing would be left";
    EXPECT_EQ(eventBeyondTitle(title + "第2輪", title), title + "第2輪") << "not at a blank";
    // Both texts hold 1999年, but the event does not begin with it, so nothing is cut.
    EXPECT_EQ(eventBeyondTitle("全國個人賽 1999年4月19日", "1999年其他对局"),
              "全國個人賽 1999年4月19日");
    EXPECT_EQ(eventBeyondTitle("x y", ""), "x y");
}

}  // namespace
}  // namespace library
