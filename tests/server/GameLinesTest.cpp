// The lines games are listed under, from the spellings the seed data really uses.
#include <gtest/gtest.h>

#include "server/GameLines.h"

namespace server {
namespace {

// Runs the functions that turn raw game data into listed lines over fixed inputs and compares the
// whole result. Dates, event lines and tournament names go through tables whose row structs pair
// the input with the expected text; tidying and titles are checked call by call. An empty expected
// string is a real result here: nothing certain could be read.
struct DateCase {
    const char* raw;
    const char* readable;
};

TEST(GameLinesTest, DatesInTheDataSpellingsReadTheSameWay) {
    const DateCase cases[] = {
        {"2001/2/10", "2001年2月10日"},
        {"2000-8-25", "2000年8月25日"},
        {"20070906", "2007年9月6日"},
        {"20070906-13：30", "2007年9月6日"},
        {"1999.4.19", "1999年4月19日"},
        {"1999年8月20日-25日", "1999年8月20日"},
        {"2009-08-30 14:5", "2009年8月30日"},
        {"２００１年５月３日", "2001年5月3日"},
        {"2001年5月", "2001年5月"},
        {"2001.5", "2001年5月"},
        {"23-9-2009", "2009年9月23日"},   // the day is the number above 12
        {"9/23/2009", "2009年9月23日"},
        {"12/12/2001", "2001年12月12日"},
        {"10/12/2001", "2001年"},  // October or December: only the year is certain
        {"2001-2-30", "2001年2月"},  // no such day
        {"2000-2-29", "2000年2月29日"},
        {"99-10-12", ""},  // a two-digit year could be any century
        {"5.12", ""},
        {"&nbsp;", ""},
        {"", ""},
    };
    // EXPECT rather than ASSERT, so one run reports all the spellings that fail, each with its raw
    // text.
    for (const DateCase& c : cases) EXPECT_EQ(readableDate(c.raw), c.readable) << c.raw;
}

TEST(GameLinesTest, TextIsTidiedAndAnEventWrittenTwiceOverIsGivenOnce) {
    // An ideographic space (U+3000) and the HTML entity both come out as one plain space, and the
    // ends are trimmed.
    EXPECT_EQ(tidyText("  湖北洪\u3000智\u3000先和&nbsp;湖北李雪松 "), "湖北洪 智 先和 湖北李雪松");
    EXPECT_EQ(tidyText("1984年全國象棋團體賽 1984年全國象棋團體賽"), "1984年全國象棋團體賽");
    // A repeat is dropped where it makes up the whole text; here a third word follows, so both
    // stay.
    EXPECT_EQ(tidyText("五羊杯 五羊杯 決賽"), "五羊杯 五羊杯 決賽");
}

struct EventCase {
    const char* event;
    const char* date;
    const char* line;
};

TEST(GameLinesTest, TheEventLineAddsTheDateOnlyWhenTheEventDoesNotSayIt) {
    // A compact 19921022 in the event counts as saying 1992.10.22, but 2010年 does not say
    // 2010-5-3, so that date is added.
    const EventCase cases[] = {
        {"全國個人賽", "1999.4.19", "全國個人賽 1999年4月19日"},
        {"20050418董旭彬勝何剛", "20050418", "20050418董旭彬勝何剛"},
        {"1992年全國象棋個人賽 19921022趙國榮和呂欽", "1992.10.22",
         "1992年全國象棋個人賽 19921022趙國榮和呂欽"},
        {"第9屆世錦賽 2005-08-05", "2005-08-05", "第9屆世錦賽 2005-08-05"},
        {"2010年北武當山杯", "2010年", "2010年北武當山杯"},
        {"2010年北武當山杯", "2010-5-3", "2010年北武當山杯 2010年5月3日"},
        {"1984年全國象棋團體賽 1984年全國象棋團體賽", "", "1984年全國象棋團體賽"},
        {"", "2001/2/10", "2001年2月10日"},
    };
    for (const EventCase& c : cases) EXPECT_EQ(eventLine(c.event, c.date), c.line) << c.event;
}

struct TournamentCase {
    const char* event;
    int year;
    const char* tournament;
};

TEST(GameLinesTest, GamesOfOneTournamentShareItsNameWhateverRoundTheyWere) {
    // The year goes in front when the name lacks one, and year 0 adds none.
    const TournamentCase cases[] = {
        {"2010年北武當山杯全國象棋精英賽 呂梁隊 梁輝遠 勝 呂梁隊 周小平", 2010,
         "2010年北武當山杯全國象棋精英賽"},
        {"2006年象甲聯賽第20輪 開灤楊德琪先負北京蔣川", 2006, "2006年象甲聯賽"},
        {"2004年“將軍杯”全國象棋甲級聯賽（第七輪） 許銀川 和 呂欽", 2004,
         "2004年“將軍杯”全國象棋甲級聯賽"},
        {"2009年“磐安偉業杯”全國象棋精英賽第三輪第2局 x", 2009, "2009年“磐安偉業杯”全國象棋精英賽"},
        {"全國象棋個人錦標賽 順炮直車對橫車", 1991, "1991年全國象棋個人錦標賽"},
        {"20090213廣東象棋網隊 張俊傑 和 廣東象棋網隊 曹巖磊", 2009, "2009年其他对局"},
        {"10、第四輪 x", 1999, "1999年其他对局"},
        {"唐丹 先勝 金海英", 2008, "2008年其他对局"},
        {"宋城棋院", 0, "其他对局"},
        {"", 0, "其他对局"},
    };
    for (const TournamentCase& c : cases)
        EXPECT_EQ(tournamentName(c.event, c.year), c.tournament) << c.event;
}

TEST(GameLinesTest, TitlesNameBothSidesAndTheResult) {
    EXPECT_EQ(gameTitle("廣東 呂欽", "火車頭 郭長順", 1), "廣東 呂欽 先胜 火車頭 郭長順");
    EXPECT_EQ(gameTitle("洪\u3000智", "李雪松", 3), "洪 智 先和 李雪松");
    EXPECT_EQ(gameTitle("", "", 2), "红方 先负 黑方");
    EXPECT_EQ(gameTitle("呂欽", "", 0), "呂欽 对 黑方");
    // Results 1, 2 and 3 have their own wording; 0 and an unknown 9 both give 对.
    EXPECT_EQ(gameTitle("呂欽", "胡榮華", 9), "呂欽 对 胡榮華");
}

}  // namespace
}  // namespace server
