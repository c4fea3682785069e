// The library, record, mark, profile and endgame endpoints through real HTTP, on the small
// library of the fixture.
#include "ServerFixture.h"

namespace server::testing {
namespace {

// Sends requests to the library endpoints as a signed-in user and checks the status and fields of
// the JSON answers. SetUp signs in one user and keeps the session; api() sends that user's token,
// while tests that need a second user sign one in and use call() with the other token. Some tests
// also reach behind the endpoints: they move the clock now_, have storage_ write out study time,
// or open the database at dbPath_. Ids of collections and levels are read from list answers first
// and then used in later requests.
class LibraryApiTest : public EndpointFixture {
  protected:
    void SetUp() override {
        ServerFixture::SetUp();
        // A failed ASSERT or a skip in the base SetUp returns from that method alone, so without
        // this check the sign-in would run on a fixture that is not ready.
        if (HasFatalFailure() || IsSkipped()) return;
        me_ = signInAs("student");
        ASSERT_GT(me_.uid, 0);
        uid_ = std::to_string(me_.uid);
    }
    // The token is added here but the uid is not: a body for an endpoint that works on a user must
    // name uid_ itself.
    rapidjson::Document api(const std::string& path, const std::string& body) {
        return call(path, body, me_.token);
    }
    // Gives the id of the first collection listed, or -1 when the request is refused or the list
    // is empty. The status is tested first, so the list is not touched in a refused answer.
    std::int64_t collectionIn(int cblType, std::int64_t folder) {
        const auto d =
            api("/api/getCblList", "cblType=" + std::to_string(cblType) + "&uid=" + uid_ +
                                       "&pgno=0&pgsz=500&folder=" + std::to_string(folder));
        return statusOf(d) == 1 && d["list"].Size() > 0 ? d["list"][0]["id"].GetInt64() : -1;
    }
    Session me_;
    // me_.uid as decimal text, ready to be joined into request bodies; it is empty until SetUp has
    // signed in.
    std::string uid_;
};
TAVLON_ON_EVERY_BACKEND(LibraryApiTest);

TEST_P(LibraryApiTest, FolderListPagesFromZeroAndCarriesTheNewMark) {
    const auto all = api("/api/getFolderList", "cblType=1&pgno=0&pgsz=500");
    ASSERT_EQ(statusOf(all), 1);
    ASSERT_EQ(all["list"].Size(), 2u);
    EXPECT_STREQ(all["list"][0]["name"].GetString(), "全国赛");
    // The answer spells this key so, and the lookup must match it letter for letter, as RapidJSON
    // asserts on a key that is not there.
    EXPECT_TRUE(all["list"][0]["fisrt"].GetBool());
    EXPECT_STREQ(all["list"][0]["dateStr"].GetString(), "2013年");
    EXPECT_FALSE(all["list"][1]["fisrt"].GetBool());

    struct Case {
        const char* body;
        unsigned expected;
    };
    // With two folders and one per page, pages 0 and 1 hold one each and page 2 none. A page past
    // the end, or a category without folders, is still a success with an empty list.
    const Case pages[] = {{"cblType=1&pgno=0&pgsz=1", 1},
                          {"cblType=1&pgno=1&pgsz=1", 1},
                          {"cblType=1&pgno=2&pgsz=1", 0},
                          {"cblType=1&pgno=999999&pgsz=500", 0},
                          {"cblType=4&pgno=0&pgsz=500", 0}};
    for (const auto& c : pages) {
        const auto d = api("/api/getFolderList", c.body);
        ASSERT_EQ(statusOf(d), 1) << c.body;
        EXPECT_EQ(d["list"].Size(), c.expected) << c.body;
    }
    // The answer is a temporary document that lives until the comparison is done, so the string
    // pointer into it stays valid just long enough.
    EXPECT_STREQ(
        api("/api/getFolderList", "cblType=1&pgno=1&pgsz=1")["list"][0]["name"].GetString(),
        "杯赛");
}

TEST_P(LibraryApiTest, ListRequestsWithBadFieldsAreRefused) {
    // A page size of 500 is accepted elsewhere, so 5000 tests the upper limit. The last page
    // number is the largest signed 64-bit value: multiplied by 500 to get an offset it would
    // overflow, so it has to be refused before that.
    const std::string refused[] = {
        "cblType=0&pgno=0&pgsz=10",
        "cblType=13&pgno=0&pgsz=10",
        "cblType=one&pgno=0&pgsz=10",
        "cblType=1&pgno=-1&pgsz=10",
        "cblType=1&pgno=0&pgsz=0",
        "cblType=1&pgno=0&pgsz=5000",
        "cblType=1&pgno=0",
        "cblType=1&pgno=0x1&pgsz=10",
        "",
        "cblType=1&pgno=9223372036854775807&pgsz=500",
    };
    for (const auto& body : refused) {
        EXPECT_EQ(statusOf(api("/api/getFolderList", body)), kStatusBadRequest) << body;
        // The uid and folder added here are good, which leaves the field under test as the cause.
        // Any status but 1 passes.
        EXPECT_NE(statusOf(api("/api/getCblList", body + "&uid=" + uid_ + "&folder=0")), 1) << body;
    }
    EXPECT_NE(
        statusOf(api("/api/getCblList", "cblType=1&uid=" + uid_ + "&pgno=0&pgsz=10&folder=-1")), 1);
}

TEST_P(LibraryApiTest, CollectionListCountsGamesPerFolder) {
    const auto folders = api("/api/getFolderList", "cblType=1&pgno=0&pgsz=500");
    const std::int64_t f1 = folders["list"][0]["id"].GetInt64();
    const auto d = api("/api/getCblList",
                       "cblType=1&uid=" + uid_ + "&pgno=0&pgsz=500&folder=" + std::to_string(f1));
    ASSERT_EQ(statusOf(d), 1);
    ASSERT_EQ(d["list"].Size(), 1u);
    EXPECT_STREQ(d["list"][0]["name"].GetString(), "2013年全国个人赛");
    EXPECT_EQ(d["list"][0]["cbrsize"].GetInt(), 3);
    // Category 4 has no folders, so its collection is found under folder 0.
    const auto flat = api("/api/getCblList", "cblType=4&uid=" + uid_ + "&pgno=0&pgsz=500&folder=0");
    ASSERT_EQ(flat["list"].Size(), 1u);
    EXPECT_EQ(flat["list"][0]["cbrsize"].GetInt(), 1);
    // A category's collections do not show under another folder or category.
    EXPECT_EQ(api("/api/getCblList", "cblType=1&uid=" + uid_ + "&pgno=0&pgsz=500&folder=0")["list"]
                  .Size(),
              0u);
}

TEST_P(LibraryApiTest, GameListGivesParallelArraysAndThisUsersMarks) {
    // The second argument is a folder id, not a position in the list, so this relies on the
    // fixture's first folder having id 1. Otherwise the result is -1 and the next line stops the
    // test.
    const std::int64_t c = collectionIn(1, 1);
    ASSERT_GT(c, 0);
    const std::string body = "cblIndex=" + std::to_string(c) + "&uid=" + uid_;
    // The mark has to be set before the list is read. Status 2 means the game is now marked; 1
    // would mean that a mark was taken off.
    ASSERT_EQ(statusOf(api("/api/operMyLabel",
                           "cblIndex=" + std::to_string(c) + "&cbrIndex=2&uid=" + uid_)),
              2);
    const auto d = api("/api/getCbrList", body);
    ASSERT_EQ(statusOf(d), 1);
    EXPECT_STREQ(d["mtitle"].GetString(), "2013年全国个人赛");
    // Index i means the same game in all four arrays, so their sizes must agree. ASSERT keeps the
    // lookups below from running past a short one.
    ASSERT_EQ(d["events"].Size(), 3u);
    ASSERT_EQ(d["titles"].Size(), 3u);
    ASSERT_EQ(d["steps"].Size(), 3u);
    ASSERT_EQ(d["lbls"].Size(), 3u);
    EXPECT_STREQ(d["events"][0].GetString(), "赛事 0");
    EXPECT_STREQ(d["titles"][1].GetString(), "红方1 先胜 黑方");
    EXPECT_EQ(d["steps"][0].GetInt(), 3);
    EXPECT_EQ(d["steps"][2].GetInt(), 4);
    EXPECT_FALSE(d["lbls"][0].GetBool());
    EXPECT_TRUE(d["lbls"][1].GetBool());  // cbrIndex 2 of the mark request is the second game

    // Another user sees no mark of this one.
    const Session other = signInAs("someone else");
    const auto theirs =
        call("/api/getCbrList",
             "cblIndex=" + std::to_string(c) + "&uid=" + std::to_string(other.uid), other.token);
    EXPECT_FALSE(theirs["lbls"][1].GetBool());
    // An unknown collection is refused rather than answered with empty arrays.
    EXPECT_EQ(statusOf(api("/api/getCbrList", "cblIndex=99999&uid=" + uid_)), kStatusBadRequest);
}

TEST_P(LibraryApiTest, RecordAnswerHoldsTheRecordJsonOfTheGameAtAZeroBasedPosition) {
    const std::int64_t c = collectionIn(1, 1);
    // Here cbrIndex counts from zero, unlike in the mark request, where it counts from one: 1 is
    // the second of the three games and 2 would be the last.
    const auto d = api("/api/getCbrInfo", "cblIndex=" + std::to_string(c) + "&cbrIndex=1");
    ASSERT_EQ(statusOf(d), 1);
    EXPECT_EQ(d["cbrIndex"].GetInt(), 1);
    EXPECT_EQ(d["cbrsize"].GetInt(), 3);
    EXPECT_STREQ(d["event"].GetString(), "赛事 1");
    EXPECT_STREQ(d["title"].GetString(), "红方1 先胜 黑方");
    // The record travels as a string inside the JSON answer, so it needs a second parse of its
    // own.
    const auto record = parse(d["data"].GetString());
    ASSERT_TRUE(record.IsObject());
    EXPECT_EQ(record["turn"].GetInt(), 1);
    ASSERT_EQ(record["map"].Size(), 10u);
    // The map is read by row, then column. Row 0 is the far rank 9, so row 9, column 4 is the
    // square e0.
    EXPECT_EQ(record["map"][9][4].GetInt(), 5);
    // "b2e2": red's cannon from row 7 column 1 to column 4, origin in the low byte.
    EXPECT_EQ(record["root"]["child_first"]["move"].GetInt(), 67 * 256 + 64);
    EXPECT_EQ(record["root"]["child_first"]["depth"].GetInt(), 1);
    // The second move has no successor, so this game is two plies long.
    EXPECT_FALSE(record["root"]["child_first"]["child_first"].HasMember("child_first"));

    // Positions run from 0 to 2 for three games, which makes 3 the first one past the end.
    for (const char* position : {"3", "-1", "x", ""})
        EXPECT_EQ(statusOf(api("/api/getCbrInfo",
                               "cblIndex=" + std::to_string(c) + "&cbrIndex=" + position)),
                  kStatusBadRequest)
            << position;
}

TEST_P(LibraryApiTest, MarkTogglesPerUserAndGame) {
    const std::int64_t c = collectionIn(1, 1);
    // Takes the game number as text so that malformed values can be sent too, and returns the bare
    // status: 2 for marked, 1 for unmarked.
    const auto mark = [&](const std::string& number, const Session& s) {
        return statusOf(call("/api/operMyLabel",
                             "cblIndex=" + std::to_string(c) + "&cbrIndex=" + number +
                                 "&uid=" + std::to_string(s.uid),
                             s.token));
    };
    EXPECT_EQ(mark("1", me_), 2);
    EXPECT_EQ(mark("1", me_), 1);
    EXPECT_EQ(mark("1", me_), 2);
    const Session other = signInAs("rival");
    EXPECT_EQ(mark("1", other), 2);  // marks of one user do not toggle another's
    EXPECT_EQ(mark("3", me_), 2);
    // Numbers run from 1 to 3, so 0 and 4 lie just outside. Both 1 and 2 are ruled out because
    // either would mean that a mark had been toggled.
    for (const char* bad : {"0", "4", "-2", "abc"}) {
        const int status = mark(bad, me_);
        EXPECT_NE(status, 1) << bad;
        EXPECT_NE(status, 2) << bad;
    }
}

TEST_P(LibraryApiTest, EndgameLevelsHaveConsecutiveIdsAndTheNextIdEndsTheCollection) {
    const auto list = api("/api/getMyEndGameList", "pid=1&uid=" + uid_);
    ASSERT_EQ(statusOf(list), 1);
    ASSERT_EQ(list["endIds"].Size(), 3u);
    ASSERT_EQ(list["endNames"].Size(), 3u);
    const std::int64_t first = list["endIds"][0].GetInt64();
    // A level's id can be reached by adding to the first one, so a gap in the ids would lead to
    // the wrong puzzle or to none.
    for (unsigned i = 0; i < 3; ++i) EXPECT_EQ(list["endIds"][i].GetInt64(), first + i);
    EXPECT_STREQ(list["endNames"][2].GetString(), "第3局");

    const auto puzzle = api("/api/getEndGameInfo", "endId=" + std::to_string(first + 2));
    ASSERT_EQ(statusOf(puzzle), 1);
    // This refers into puzzle and is valid only as long as that document lives.
    const auto& o = puzzle["endObj"];
    EXPECT_EQ(o["id"].GetInt64(), first + 2);
    EXPECT_EQ(o["level"].GetInt(), 3);
    EXPECT_EQ(o["target"].GetInt(), 2);
    EXPECT_STREQ(o["fen"].GetString(), "4k4/9/9/9/9/9/9/9/4P4/3K5 w - - 0 1");
    EXPECT_STREQ(o["name"].GetString(), "第3局");
    // The third level is the last, so first + 3 names no puzzle, and the refusal is what tells a
    // caller stepping through the ids to stop.
    EXPECT_NE(statusOf(api("/api/getEndGameInfo", "endId=" + std::to_string(first + 3))), 1);
    EXPECT_NE(statusOf(api("/api/getEndGameInfo", "endId=")), 1);
    for (const char* pid : {"0", "7", "x"})
        EXPECT_NE(
            statusOf(api("/api/getMyEndGameList", std::string("pid=") + pid + "&uid=" + uid_)), 1);
    // A known collection without levels gives an empty list, while the ids 0 and 7 above are
    // refused.
    EXPECT_EQ(api("/api/getMyEndGameList", "pid=2&uid=" + uid_)["endIds"].Size(), 0u);
}

TEST_P(LibraryApiTest, SolvedLevelsAreKeptPerUser) {
    const auto list = api("/api/getMyEndGameList", "pid=1&uid=" + uid_);
    const std::int64_t second = list["endIds"][1].GetInt64();
    ASSERT_EQ(
        statusOf(api("/api/setMyEndGame", "endId=" + std::to_string(second) + "&uid=" + uid_)), 1);
    ASSERT_EQ(
        statusOf(api("/api/setMyEndGame", "endId=" + std::to_string(second) + "&uid=" + uid_)),
        1);  // solving twice keeps one entry
    const auto after = api("/api/getMyEndGameList", "pid=1&uid=" + uid_);
    ASSERT_EQ(after["solvedIds"].Size(), 1u);
    EXPECT_EQ(after["solvedIds"][0].GetInt64(), second);
    const Session other = signInAs("newcomer");
    EXPECT_EQ(call("/api/getMyEndGameList", "pid=1&uid=" + std::to_string(other.uid),
                   other.token)["solvedIds"]
                  .Size(),
              0u);
    // An id that belongs to no level must not be stored as solved.
    EXPECT_NE(statusOf(api("/api/setMyEndGame", "endId=999999&uid=" + uid_)), 1);
}

// Study time is the gaps between the user's own requests of studying (library, records,
// marks, endgames) within one sitting, as stored; the profile request is not studying.
TEST_P(LibraryApiTest, StudyTimeCountsGapsBetweenStudyRequestsOfOneSittingOnceWritten) {
    const std::string profile = "&uid=" + uid_;
    // The clock moves before the request, so the argument is the gap in seconds since the last
    // change of time, and that gap ends with a study request.
    const auto study = [&](std::int64_t seconds) {
        now_ += seconds;
        api("/api/getFolderList", "cblType=1&pgno=0&pgsz=500");
    };
    // The profile shows stored time, so what has been noted is written out first. Asking for the
    // profile must not itself add to the count.
    const auto minutes = [&] {
        EXPECT_TRUE(storage_->writeStudyTime());
        const auto d = api("/api/getUserInfo", profile);
        EXPECT_EQ(statusOf(d), 1);
        return d["user"]["study"].GetInt();
    };
    // This request opens the sitting and adds nothing. The next two gaps are 300 + 240 = 540
    // seconds, which is 9 minutes.
    study(0);
    study(300);
    study(240);
    EXPECT_EQ(minutes(), 9);
    for (int i = 0; i < 4; ++i) {  // twenty minutes on the account page alone
        now_ += 300;
        EXPECT_EQ(minutes(), 9);
    }
    // The gap is measured from the last study request, not from the last profile request: 4 * 300
    // + 60 = 1260 seconds. That is too long for one sitting, so it is dropped and a new sitting
    // starts here.
    study(60);  // the sitting ended twenty-one minutes after the last study
    EXPECT_EQ(minutes(), 9);
    // Two minutes into the new sitting, which brings 9 to 11.
    study(120);
    EXPECT_EQ(minutes(), 11);
    study(24 * 3600);  // a day away is not study
    EXPECT_EQ(minutes(), 11);
}

// Study time noted but not yet written out goes with a cancelled account: it never reaches
// whoever signs up next, even should that account get the same id.
TEST_P(LibraryApiTest, StudyTimeNotYetWrittenGoesWithACancelledAccount) {
    // The newest account has the highest id, which a table that numbers by highest id plus one
    // would hand out again after the deletion.
    const Session last = signInAs("latecomer");
    const std::string uid = std::to_string(last.uid);
    const std::string list = "cblType=1&pgno=0&pgsz=500";
    call("/api/getFolderList", list, last.token);
    now_ += 600;
    call("/api/getFolderList", list, last.token);  // ten minutes, noted, not written
    ASSERT_EQ(statusOf(call("/api/cancelAccount", "uid=" + uid, last.token)), 1);
    const Session next = signInAs("successor");
    // The order matters: writing after the successor has signed up gives any time left over from
    // the old account the chance to land on the new one.
    ASSERT_TRUE(storage_->writeStudyTime());
    const auto d = call("/api/getUserInfo", "&uid=" + std::to_string(next.uid), next.token);
    ASSERT_EQ(statusOf(d), 1);
    EXPECT_EQ(d["user"]["study"].GetInt(), 0);
}

TEST_P(LibraryApiTest, CancellingDeletesEverythingOfTheUserAndNothingOfAnyoneElse) {
    const Session other = signInAs("neighbour");
    const std::int64_t c = collectionIn(1, 1);
    // me_ is not const in this test and other is, so their addresses differ in type. The cast
    // gives the list one type to deduce.
    for (const Session* s : {static_cast<const Session*>(&me_), &other}) {
        const std::string uid = std::to_string(s->uid);
        ASSERT_EQ(
            statusOf(call("/api/operMyLabel",
                          "cblIndex=" + std::to_string(c) + "&cbrIndex=1&uid=" + uid, s->token)),
            2);
        const auto levels = call("/api/getMyEndGameList", "pid=1&uid=" + uid, s->token);
        const std::string level = std::to_string(levels["endIds"][0].GetInt64());
        ASSERT_EQ(statusOf(call("/api/setMyEndGame", "endId=" + level + "&uid=" + uid, s->token)),
                  1);
    }
    // The marks and solved levels above were requests of studying at the old time, so this gap of
    // 300 seconds counts as the 5 minutes expected below.
    now_ += 300;  // some study time, counted and stored
    api("/api/getFolderList", "cblType=1&pgno=0&pgsz=500");
    ASSERT_TRUE(storage_->writeStudyTime());
    ASSERT_EQ(api("/api/getUserInfo", "&uid=" + uid_)["user"]["study"].GetInt(), 5);

    ASSERT_EQ(statusOf(api("/api/cancelAccount", "uid=" + uid_)), 1);
    {
        // The tables are read directly because the cancelled user's token can no longer ask. The
        // block closes this connection before the next request.
        Database db(dbPath_);
        // The neighbour's count is exactly 1 in each table because that user signed in once,
        // marked one game and solved one level. Another sign-in or mark added above would change
        // these numbers.
        for (const char* sql : {"SELECT COUNT(*) FROM users WHERE id = ?",
                                "SELECT COUNT(*) FROM tokens WHERE user_id = ?",
                                "SELECT COUNT(*) FROM marks WHERE user_id = ?",
                                "SELECT COUNT(*) FROM endgame_solved WHERE user_id = ?"}) {
            auto mine = db.prepare(sql);
            mine.bind(me_.uid);
            ASSERT_TRUE(mine.step());
            EXPECT_EQ(mine.integer(0), 0) << sql;
            auto theirs = db.prepare(sql);
            theirs.bind(other.uid);
            ASSERT_TRUE(theirs.step());
            EXPECT_EQ(theirs.integer(0), 1) << sql;
        }
    }
    // The token went with the account: a second call, or any other, is refused.
    EXPECT_EQ(statusOf(api("/api/cancelAccount", "uid=" + uid_)), kStatusSignInRefused);
    EXPECT_EQ(statusOf(api("/api/getUserInfo", "&uid=" + uid_)), kStatusSignInRefused);
    EXPECT_EQ(statusOf(call("/api/getUserInfo", "&uid=" + std::to_string(other.uid), other.token)),
              1);

    // Coming back through WeChat starts a new account from nothing.
    const Session again = signInAs("student");
    ASSERT_GT(again.uid, 0);
    const std::string uid = std::to_string(again.uid);
    EXPECT_EQ(call("/api/getUserInfo", "&uid=" + uid, again.token)["user"]["study"].GetInt(), 0);
    const auto games =
        call("/api/getCbrList", "cblIndex=" + std::to_string(c) + "&uid=" + uid, again.token);
    ASSERT_EQ(statusOf(games), 1);
    // The old account had marked number 1, which is index 0 here, so a mark left behind would show
    // in this place.
    EXPECT_FALSE(games["lbls"][0].GetBool());
    EXPECT_EQ(call("/api/getMyEndGameList", "pid=1&uid=" + uid, again.token)["solvedIds"].Size(),
              0u);
}

TEST_P(LibraryApiTest, EverySignedInEndpointRefusesMissingWrongAndForeignSignIns) {
    const Session other = signInAs("intruder");
    const std::string paths[] = {
        "/api/getUserInfo",  "/api/getFolderList", "/api/getCblList",       "/api/getCbrList",
        "/api/getCbrInfo",   "/api/operMyLabel",   "/api/getMyEndGameList", "/api/getEndGameInfo",
        "/api/setMyEndGame", "/api/cancelAccount"};
    // One body carries the fields of all the endpoints below, so a refusal comes from the sign-in
    // and not from a missing field.
    const std::string body = "uid=" + uid_ +
                             "&cblType=1&pgno=0&pgsz=10&folder=0&cblIndex=1&cbrIndex=1&pid=1&"
                             "endId=1";
    for (const auto& path : paths) {
        EXPECT_EQ(statusOf(call(path, body, "")), kStatusSignInRefused) << path;
        // A token of 64 characters that no sign-in gave out, as opposed to the empty one above.
        EXPECT_EQ(statusOf(call(path, body, std::string(64, 'f'))), kStatusSignInRefused) << path;
        const auto res = post(path, body, "", false);
        ASSERT_TRUE(res);
        EXPECT_EQ(statusOf(parse(res->body)), kStatusSignInRefused) << path;
    }
    // A valid token with someone else's uid reads nothing of theirs.
    for (const char* path : {"/api/getUserInfo", "/api/getCblList", "/api/getCbrList",
                             "/api/operMyLabel", "/api/getMyEndGameList", "/api/cancelAccount"})
        EXPECT_EQ(statusOf(call(path, body, other.token)), kStatusSignInRefused) << path;
    // cancelAccount was among the refused calls with this uid, so the account must still answer to
    // its own token.
    EXPECT_EQ(statusOf(api("/api/getUserInfo", "&uid=" + uid_)), 1) << "nothing was cancelled";
}

}  // namespace
}  // namespace server::testing
