// What several servers over one database share: sign-in grants, study time, the library's
// first import, and the PostgreSQL back end's own checks.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "ServerFixture.h"
#include "server/Postgres.h"
#include "server/SeedImport.h"

namespace server::testing {
namespace {

// Opens several Storage objects over one database and checks that what one of them writes, the
// others obey. The two-server tests get first_ and second_ from SetUp and pass times counted from
// kNow, so study seconds come out exact. StudyClock::credit and the PostgreSQL text helpers are
// checked on plain values, with no database. The PostgresTest cases run on that back end alone and
// use raw SQL through Database to prepare or inspect what Storage meets.
constexpr std::int64_t kNow = 1'800'000'000;

// Two servers' storage over one database, as two instances behind a balancer have it.
class TwoServersTest : public BackendTest {
  protected:
    void SetUp() override {
        BackendTest::SetUp();
        // A fatal failure or a skip in the base SetUp returns only from that function. Without
        // this check the code below would go on to open storage on a database that may not have
        // been set up.
        if (HasFatalFailure() || IsSkipped()) return;
        std::string error;
        StorageSettings settings;
        // An hour far outlasts a test, so the order of the two servers' writes is left to the
        // explicit writeStudyTime calls.
        settings.studyWriteInterval = std::chrono::hours(1);  // written by the test
        first_ = Storage::open(location(), error, settings);
        ASSERT_TRUE(first_) << error;
        second_ = Storage::open(location(), error, settings);
        ASSERT_TRUE(second_) << error;
    }
    std::unique_ptr<Storage> first_;
    std::unique_ptr<Storage> second_;
};
TAVLON_ON_EVERY_BACKEND(TwoServersTest);

// The code is issued by one service and exchanged at the other, and the token is then checked at
// both, so these steps cannot pass on state that one object keeps in its own memory.
TEST_P(TwoServersTest, ASignInBegunOnOneIsFinishedOnTheOtherAndACodeWorksOnce) {
    // A fixed clock: neither the code nor the token can run out between two steps.
    const Clock clock = [] { return kNow; };
    const SignInService one({kAppId, kSecret}, *first_, clock);
    const SignInService two({kAppId, kSecret}, *second_, clock);
    const auto code = parse(one.authorize(kAppId, "kim", ""));
    // Must stop the test here, because rapidjson's operator[] asserts on a member that is missing.
    ASSERT_TRUE(code.HasMember("code"));
    const std::string c = code["code"].GetString();
    const auto access = parse(two.accessToken(kAppId, kSecret, c, "authorization_code"));
    ASSERT_TRUE(access.HasMember("access_token")) << "the other server knows the code";
    const std::string token = access["access_token"].GetString();
    const std::string openid = access["openid"].GetString();
    EXPECT_TRUE(one.confirms(token, openid));
    EXPECT_TRUE(two.confirms(token, openid));
    EXPECT_EQ(parse(one.userInfo(token, openid))["nickname"].GetString(), std::string("kim"));
    // Spent on the second server: the first refuses it too.
    const auto again = parse(one.accessToken(kAppId, kSecret, c, "authorization_code"));
    // SignInTest expects the same number for a code that was never issued, so a spent code looks
    // like an unknown one.
    EXPECT_EQ(again["errcode"].GetInt(), 40029);
}

TEST_P(TwoServersTest, RequestsSpreadOverBothCountAsOneSitting) {
    const auto signIn = first_->signIn("o-open", "kim", "", kNow);
    ASSERT_TRUE(signIn);
    // Every minute for four minutes, turn about; each server writes what it saw.
    for (int minute = 0; minute <= 4; ++minute) {
        // Minutes 0, 2 and 4 go to first_, minutes 1 and 3 to second_, so neither server sees the
        // whole sitting.
        Storage& server = minute % 2 == 0 ? *first_ : *second_;
        ASSERT_TRUE(server.authenticate(signIn->token, kNow + 60 * minute, Activity::Study));
    }
    // Counted as StudyClock::credit does it: second_ writes +60 and +180, a sitting of 120
    // seconds. first_ then brings +0, +120 and +240, which add 60 at the front, nothing in the
    // middle and 60 at the end, 240 in all. Summing each server's own span would give 120 + 240 =
    // 360.
    ASSERT_TRUE(second_->writeStudyTime());
    ASSERT_TRUE(first_->writeStudyTime());
    // This request is study at +300 itself, but no write on first_ follows it, so its extra minute
    // is not in the total.
    const auto user = first_->authenticate(signIn->token, kNow + 300, Activity::Study);
    ASSERT_TRUE(user);
    EXPECT_EQ(user->studySeconds, 240) << "four minutes, counted once";
    // A later write of requests the database already covers adds nothing.
    ASSERT_TRUE(second_->authenticate(signIn->token, kNow + 30, Activity::Study));
    ASSERT_TRUE(second_->writeStudyTime());
    EXPECT_EQ(first_->authenticate(signIn->token, kNow + 300, Activity::Study)->studySeconds, 240);
}

TEST(StudyClockTest, MomentsLengthenTheStoredSittingAtEitherEndOnly) {
    using S = StudyClock::Sitting;
    // Worked through: 1160 and 1400 after an end at 1100 add 60 + 240 = 300. 3000 comes 1900 after
    // that end, so the sitting restarts there and only the 60 seconds to 3060 count. 400 lies 600
    // before the start and still joins, while 50 lies 950 before it and changes nothing.
    const struct {
        const char* name;
        S stored;
        std::vector<std::int64_t> moments;
        // The third value, added, is what this one call contributes; the 100 seconds already
        // stored between 1000 and 1100 are not in it.
        S expected;
    } cases[] = {
        {"a first request starts a sitting", {0, 0, 0}, {5000}, {5000, 5000, 0}},
        {"gaps after the end count", {1000, 1100, 0}, {1160, 1400}, {1000, 1400, 300}},
        {"a gap too long starts anew", {1000, 1100, 0}, {3000, 3060}, {3000, 3060, 60}},
        {"written already: nothing", {1000, 1100, 0}, {1000, 1050, 1100}, {1000, 1100, 0}},
        {"before the start, within a gap", {1000, 1100, 0}, {400}, {400, 1100, 600}},
        {"long before: a sitting counted", {1000, 1100, 0}, {50}, {1000, 1100, 0}},
    };
    for (const auto& c : cases) {
        const S got = StudyClock::credit(c.stored, c.moments);
        EXPECT_EQ(got.start, c.expected.start) << c.name;
        EXPECT_EQ(got.lastSeen, c.expected.lastSeen) << c.name;
        EXPECT_EQ(got.added, c.expected.added) << c.name;
    }
}

class PostgresTest : public BackendTest {};
// Instantiated by hand for PostgreSQL alone, since the tests below use its system functions, its
// BYTEA type and databases from SharedCluster.
INSTANTIATE_TEST_SUITE_P(Backends, PostgresTest, ::testing::Values(Backend::Postgres), backendName);

TEST_P(PostgresTest, ServersStartingAtOnceImportTheLibraryOnce) {
    if (!std::filesystem::exists(std::string(TAVLON_DATA_DIR) + "/games"))
        GTEST_SKIP() << "reference data not found at " << TAVLON_DATA_DIR;
    // The threads count failures, because an ASSERT inside the lambda would return from that
    // lambda only and let the test run on.
    std::atomic<int> imports = 0;
    std::atomic<int> failures = 0;
    auto start = [&] {
        std::string error;
        auto storage = Storage::open(location(), error);
        if (!storage) {
            ++failures;
            return;
        }
        // Taken before libraryEmpty is asked and held to the end of the lambda, so that check and
        // import form one step. If the check came first, two threads could both see an empty
        // library and both import.
        const LibraryTurn turn(location(), {});
        if (!turn.held()) ++failures;
        if (storage->libraryEmpty()) {
            ++imports;
            if (!importSeed(location(), {TAVLON_DATA_DIR, 30})) ++failures;
        }
    };
    { std::jthread a(start), b(start), c(start); }
    // The jthreads joined when their block closed, so both counters are final here.
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(imports, 1);
    Database db(location());
    auto st = db.prepare("SELECT COUNT(*) FROM endgame_collections");
    ASSERT_TRUE(st.step());
    EXPECT_EQ(st.integer(0), 6);
}

TEST_P(PostgresTest, ADatabaseOfAnotherProgramOrANewerServerIsRefused) {
    const struct {
        const char* name;
        const char* sql;
        const char* refusal;
    } cases[] = {
        {"another program's table", "CREATE TABLE t(x INTEGER)", "another program"},
        {"a newer schema", "UPDATE meta SET value = '99' WHERE key = 'schema_version'",
         "newer version"},
    };
    for (const auto& c : cases) {
        std::string why;
        bool installed = false;
        // Each case needs its own database: the table left by the first would get the second
        // refused for the wrong reason.
        const std::string url = SharedCluster::freshDatabase(why, installed);
        ASSERT_FALSE(url.empty()) << why;
        std::string error;
        // A starts-with test. The UPDATE needs the meta table, so Storage sets the database up
        // first, and the temporary object is gone again before the version changes.
        if (std::string_view(c.sql).rfind("UPDATE", 0) == 0) {
            ASSERT_TRUE(Storage::open(url, error)) << error;  // ours first, then newer
        }
        {
            Database db(url);
            ASSERT_TRUE(db.exec(c.sql)) << c.name << ": " << db.lastError();
        }
        EXPECT_FALSE(Storage::open(url, error)) << c.name;
        // Matching the reason keeps an unrelated failure to open from passing as a refusal.
        EXPECT_NE(error.find(c.refusal), std::string::npos) << c.name << ": " << error;
    }
}

TEST_P(PostgresTest, ConnectionsCutByTheServerAreReplacedWithoutFailingARequest) {
    std::string error;
    auto storage = Storage::open(location(), error);
    ASSERT_TRUE(storage) << error;
    const auto first = storage->signIn("o-open", "kim", "", kNow);
    ASSERT_TRUE(first);
    ASSERT_TRUE(storage->authenticate(first->token, kNow, Activity::Study));
    {
        // What a restart of PostgreSQL does to the server's pooled and writing connections.
        Database admin(location());
        // The sessions are found by application name; leaving out its own pid keeps the query from
        // cutting the connection it runs on.
        ASSERT_TRUE(
            admin.exec("SELECT pg_terminate_backend(pid) FROM pg_stat_activity "
                       "WHERE application_name = 'tavlon-server' "
                       "AND pid <> pg_backend_pid()"))
            << admin.lastError();
    }
    // pg_terminate_backend only sends a signal, so the sessions get a moment to end before the
    // next calls meet the dead connections.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_TRUE(storage->authenticate(first->token, kNow + 60, Activity::Study)) << "a read";
    const auto again = storage->signIn("o-open", "kim", "", kNow + 60);
    EXPECT_TRUE(again) << "a write";
    EXPECT_TRUE(storage->writeStudyTime());
}

TEST_P(PostgresTest, TextAndBytesGoThroughWhole) {
    Database db(location());
    ASSERT_TRUE(db.exec("CREATE TABLE v(t TEXT, b BYTEA, n BIGINT)"));
    // Holds what quoting, parameter numbering or a bulk format could damage: a multi-byte
    // character, a quote, a question mark, a backslash, a tab and a newline.
    const std::string text = "車 '; DROP TABLE v; -- \\ \t\n?";
    const std::vector<unsigned char> bytes = {0, 1, 92, 255, 39, 0};
    ASSERT_TRUE(db.prepare("INSERT INTO v VALUES(?, ?, ?)")
                    .bind(text)
                    .bindBlob(bytes)
                    .bind(std::int64_t{-9'000'000'000'000'000'000})
                    .run());
    auto bulk = db.bulkInsert("v", {"t", "b", "n"});
    bulk->text(text);
    bulk->blob(bytes);
    bulk->integer(7);
    ASSERT_TRUE(bulk->endRow());
    ASSERT_TRUE(bulk->finish()) << db.lastError();
    // Both rows hold the same text, so the order by n decides which comes first: the prepared
    // insert's negative number, then the bulk row's 7.
    auto st = db.prepare("SELECT t, b, n FROM v WHERE t = ? ORDER BY n");
    st.bind(text);
    ASSERT_TRUE(st.step());
    EXPECT_EQ(st.text(0), text);
    EXPECT_EQ(st.blob(1), bytes);
    EXPECT_EQ(st.integer(2), -9'000'000'000'000'000'000);
    ASSERT_TRUE(st.step());
    EXPECT_EQ(st.blob(1), bytes);
    EXPECT_EQ(st.integer(2), 7);
    // A NUL in text is refused by the server, never cut short.
    EXPECT_FALSE(db.prepare("INSERT INTO v(t) VALUES(?)").bind(std::string("a\0b", 3)).run());
}

TEST(PostgresText, ParametersAreNumberedOutsideQuotesAndPasswordsNeverShown) {
    int n = 0;
    // After the doubled quote in 'it''s ?' the scan must still be inside the literal; otherwise
    // that question mark would become $2 and the last one $3.
    EXPECT_EQ(
        numberParameters("SELECT '?', \"a?\" FROM t WHERE a = ? AND b = 'it''s ?' OR c = ?", n),
        "SELECT '?', \"a?\" FROM t WHERE a = $1 AND b = 'it''s ?' OR c = $2");
    EXPECT_EQ(n, 2);
    const struct {
        const char* location;
        // The password alone is masked, whether it follows the user name or stands in the query,
        // and the parts after it stay. A location without one, a file path included, comes back
        // unchanged.
        const char* shown;
    } cases[] = {
        {"postgresql://kim:s3cret@db:5432/tavlon", "postgresql://kim:***@db:5432/tavlon"},
        {"postgresql://kim@db/tavlon?password=s3cret&sslmode=require",
         "postgresql://kim@db/tavlon?password=***&sslmode=require"},
        {"postgresql://db/tavlon", "postgresql://db/tavlon"},
        {"/var/lib/tavlon/tavlon.db", "/var/lib/tavlon/tavlon.db"},
    };
    for (const auto& c : cases) EXPECT_EQ(displayLocation(c.location), c.shown);
}

}  // namespace
}  // namespace server::testing
