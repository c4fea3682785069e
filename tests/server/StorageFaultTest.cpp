// The storage failing under a running server: a full disk, damaged records and pages, a
// writer that holds the lock, and many writers at once. A failure is answered as such, the
// same way by every endpoint, logged once per cause, and never read as "no such thing".
#include <signal.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <set>
#include <thread>

#include "ServerFixture.h"

namespace server::testing {
namespace {

using namespace std::chrono_literals;

// While it lives, any write of this process past `bytes` into a file fails as on a full disk.
class FileSizeLimit {
  public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &saved_);
        previous_ = signal(SIGXFSZ, SIG_IGN);  // the write fails instead of ending the process
        rlimit limit = saved_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &saved_);
        signal(SIGXFSZ, previous_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

  private:
    rlimit saved_{};
    sighandler_t previous_ = SIG_DFL;
};

class StorageFaultTest : public ServerFixture {
  protected:
    std::size_t faultLines() {
        std::size_t n = 0;
        for (const auto& line : logLines()) n += line.find("storage failure") != std::string::npos;
        return n;
    }
};

TEST_F(StorageFaultTest, AFullDiskIsAnsweredAsAStorageFailureAndLoggedOncePerCause) {
    const Session s = signInAs("full disk");
    ASSERT_GT(s.uid, 0);
    const std::string uid = std::to_string(s.uid);
    const auto levels = call("/api/getMyEndGameList", "pid=1&uid=" + uid, s.token);
    const std::string endId = std::to_string(levels["endIds"][0].GetInt64());
    std::size_t linesAfterFirst = 0;
    {
        const FileSizeLimit full(0);
        now_ += 60;
        call("/api/getFolderList", "cblType=1&pgno=0&pgsz=5", s.token);  // a minute of study
        for (int attempt = 0; attempt < 3; ++attempt) {
            EXPECT_EQ(
                statusOf(call("/api/setMyEndGame", "endId=" + endId + "&uid=" + uid, s.token)),
                kStatusStorageFailed);
            if (attempt == 0) linesAfterFirst = faultLines();
        }
        EXPECT_EQ(statusOf(call("/api/getOldToken", "openid=" + s.openid, s.token)),
                  kStatusStorageFailed)
            << "a valid token is not told to sign in again";
        EXPECT_EQ(statusOf(call("/api/operMyLabel", "cblIndex=1&cbrIndex=1&uid=" + uid, s.token)),
                  kStatusStorageFailed);
        EXPECT_FALSE(storage_->writeStudyTime());
        // Reads go on.
        EXPECT_EQ(statusOf(call("/api/getCbrInfo", "cblIndex=1&cbrIndex=0", s.token)), 1);
    }
    EXPECT_GE(linesAfterFirst, 1u);
    EXPECT_LE(faultLines(), linesAfterFirst + 1) << "the same cause is not logged again";

    // Space again: the writes work, and the study time noted meanwhile was kept.
    EXPECT_EQ(statusOf(call("/api/setMyEndGame", "endId=" + endId + "&uid=" + uid, s.token)), 1);
    ASSERT_TRUE(storage_->writeStudyTime());
    EXPECT_EQ(call("/api/getUserInfo", "&uid=" + uid, s.token)["user"]["study"].GetInt(), 1);
}

TEST_F(StorageFaultTest, DamagedRecordsAndPagesAreStorageFailuresNotMissingGames) {
    const Session s = signInAs("reader of damage");
    {
        Database db(dbPath_);
        ASSERT_TRUE(
            db.exec("UPDATE games SET record = x'00112233' WHERE id = "
                    "(SELECT game_id FROM collection_games WHERE collection_id = 1 AND "
                    "position = 1)"));
    }
    EXPECT_EQ(statusOf(call("/api/getCbrInfo", "cblIndex=1&cbrIndex=1", s.token)),
              kStatusStorageFailed);
    EXPECT_EQ(statusOf(call("/api/getCbrInfo", "cblIndex=1&cbrIndex=0", s.token)), 1);
    EXPECT_EQ(statusOf(call("/api/getCbrInfo", "cblIndex=1&cbrIndex=99", s.token)),
              kStatusBadRequest)
        << "a game that is not there is still just missing";
    EXPECT_EQ(faultLines(), 1u);

    // Pages overwritten under the running server: every page from the third on but those of
    // the schema, which a connection reads before anything else (it outgrows the first page).
    std::set<std::int64_t> schemaPages;
    {
        Database db(dbPath_);
        ASSERT_TRUE(db.exec("PRAGMA wal_checkpoint(TRUNCATE)"));
        auto st = db.prepare("SELECT pageno FROM dbstat WHERE name = 'sqlite_schema'");
        while (st.step()) schemaPages.insert(st.integer(0));
    }
    std::FILE* f = std::fopen(dbPath_.c_str(), "r+b");
    ASSERT_TRUE(f);
    std::fseek(f, 0, SEEK_END);
    const long pages = std::ftell(f) / 4096;
    const std::string garbage(4096, '\x5a');
    for (long page = 3; page <= pages; ++page) {
        if (schemaPages.count(page) != 0) continue;
        std::fseek(f, (page - 1) * 4096, SEEK_SET);
        std::fwrite(garbage.data(), 1, garbage.size(), f);
    }
    std::fclose(f);
    {
        // A commit, as any write would make, so that no connection reads from a copy it kept.
        Database db(dbPath_);
        ASSERT_TRUE(db.exec("PRAGMA user_version = 1"));
    }
    for (int position = 0; position < 3; ++position) {
        const int status = statusOf(
            call("/api/getCbrInfo", "cblIndex=1&cbrIndex=" + std::to_string(position), s.token));
        EXPECT_EQ(status, kStatusStorageFailed) << position;
    }
}

TEST_F(StorageFaultTest, SignedInReadsDoNotWaitOnAWriterAndReportOnlyStoredStudyTime) {
    const Session s = signInAs("patient reader");
    const std::string body = "&uid=" + std::to_string(s.uid);
    const std::string browse = "cblType=1&pgno=0&pgsz=10";  // studying, so it is noted
    ASSERT_EQ(statusOf(call("/api/getFolderList", browse, s.token)), 1);
    Database writer(dbPath_);
    ASSERT_TRUE(writer.exec("BEGIN IMMEDIATE; UPDATE users SET uname = uname"));
    now_ += 240;
    const auto started = std::chrono::steady_clock::now();
    const auto studying = call("/api/getFolderList", browse, s.token);
    const auto during = call("/api/getUserInfo", body, s.token);
    // Well inside the 5 s a write would wait for the lock.
    EXPECT_LT(std::chrono::steady_clock::now() - started, 2s);
    ASSERT_EQ(statusOf(studying), 1);
    ASSERT_EQ(statusOf(during), 1);
    EXPECT_EQ(during["user"]["study"].GetInt(), 0) << "four minutes not yet stored";
    ASSERT_TRUE(writer.exec("COMMIT"));
    ASSERT_TRUE(storage_->writeStudyTime());
    EXPECT_EQ(call("/api/getUserInfo", body, s.token)["user"]["study"].GetInt(), 4);
}

TEST_F(StorageFaultTest, MarkTogglesOfManyWritersAtOnceAllLand) {
    const Session s = signInAs("busy marker");
    const std::string uid = std::to_string(s.uid);
    constexpr int kWriters = 24, kToggles = 30;
    std::atomic<int> failed{0};
    std::atomic<int> toggles[3] = {0, 0, 0};
    std::vector<std::thread> writers;
    for (int w = 0; w < kWriters; ++w)
        writers.emplace_back([&, w] {
            httplib::Client client("127.0.0.1", apiPort_);
            client.set_keep_alive(true);
            for (int i = 0; i < kToggles; ++i) {
                const int game = (w + i) % 3;
                const auto res =
                    client.Post("/api/operMyLabel", {{"Authorization", s.token}},
                                "cblIndex=1&cbrIndex=" + std::to_string(game + 1) + "&uid=" + uid,
                                "application/x-www-form-urlencoded");
                const int status = statusOf(parse(res ? res->body : std::string()));
                if (status == 1 || status == 2)
                    ++toggles[game];
                else
                    ++failed;
            }
        });
    for (auto& t : writers) t.join();
    EXPECT_EQ(failed, 0);
    const auto games = storage_->collectionGames(1, s.uid);
    ASSERT_TRUE(games);
    for (int g = 0; g < 3; ++g) EXPECT_EQ(games->games[g].marked, toggles[g] % 2 == 1) << g;
}

}  // namespace
}  // namespace server::testing
