// The throw-away PostgreSQL cluster the storage tests run on: it starts (also as root), serves
// the databases it makes, refuses names that would change its SQL, and leaves neither a
// server nor a folder behind, not even when the test process dies without cleaning up.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "PgCluster.h"

namespace tavlon_test {
namespace {

bool accepts(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<std::uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    ::close(fd);
    return ok;
}

// Gone or a zombie nobody has reaped yet: either way no longer serving.
bool ended(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string id, name, state;
    if (!(stat >> id >> name >> state)) return true;
    return state == "Z" || state == "X";
}

bool endsWithin(pid_t pid, std::chrono::seconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!ended(pid)) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

#define SKIP_WITHOUT_POSTGRES()      \
    if (PgCluster::binDir().empty()) \
    GTEST_SKIP() << "PostgreSQL is not installed (scripts/setup installs it)"

TEST(PgCluster, ServesItsDatabasesAndLeavesNothingBehind) {
    SKIP_WITHOUT_POSTGRES();
    std::string error;
    auto cluster = PgCluster::start(error);
    ASSERT_TRUE(cluster) << error;
    const int port = cluster->port();
    const pid_t pid = cluster->pid();
    const std::string folder = cluster->folder();
    EXPECT_EQ(cluster->url(), "postgresql://tavlon@127.0.0.1:" + std::to_string(port) + "/tavlon");

    // The default database and a new one each hold their own tables.
    ASSERT_TRUE(cluster->createDatabase("second", error)) << error;
    EXPECT_EQ(cluster->query("tavlon",
                             "CREATE TABLE t(x int); INSERT INTO t VALUES (1), (2);"
                             "SELECT sum(x), count(*) FROM t"),
              "3|2");
    EXPECT_FALSE(cluster->query("second", "SELECT count(*) FROM t", &error));
    EXPECT_NE(error.find("does not exist"), std::string::npos) << error;
    // The cluster is encoded in UTF-8 with no locale, whatever the machine's settings.
    EXPECT_EQ(cluster->query("second",
                             "SELECT pg_encoding_to_char(encoding), datcollate FROM "
                             "pg_database WHERE datname = 'second'"),
              "UTF8|C");
    // A database of that name exists already.
    EXPECT_FALSE(cluster->createDatabase("second", error));

    cluster.reset();
    EXPECT_TRUE(ended(pid));
    EXPECT_FALSE(std::filesystem::exists(folder));
    EXPECT_FALSE(accepts(port));
}

TEST(PgCluster, RefusesDatabaseNamesThatAreNotPlainWords) {
    SKIP_WITHOUT_POSTGRES();
    std::string error;
    const auto cluster = PgCluster::start(error);
    ASSERT_TRUE(cluster) << error;
    const std::vector<std::string> names = {"",         "a b", "x; DROP DATABASE tavlon",
                                            "quote\"d", "ünï", std::string(64, 'a')};
    for (const auto& name : names) {
        error.clear();
        EXPECT_FALSE(cluster->createDatabase(name, error)) << name;
        EXPECT_FALSE(error.empty()) << name;
    }
    EXPECT_EQ(
        cluster->query("postgres", "SELECT count(*) FROM pg_database WHERE datname = 'tavlon'"),
        "1");
}

TEST(PgCluster, TwoClustersRunSideBySide) {
    SKIP_WITHOUT_POSTGRES();
    std::string error;
    const auto one = PgCluster::start(error);
    ASSERT_TRUE(one) << error;
    const auto two = PgCluster::start(error);
    ASSERT_TRUE(two) << error;
    EXPECT_NE(one->port(), two->port());
    EXPECT_NE(one->folder(), two->folder());
    ASSERT_TRUE(one->query("tavlon", "CREATE TABLE only_here(x int)"));
    EXPECT_EQ(two->query("tavlon", "SELECT count(*) FROM pg_tables WHERE tablename = 'only_here'"),
              "0");
}

// A test process that crashes runs no destructor; its server must stop all the same.
TEST(PgCluster, ServerEndsWhenTheTestProcessDies) {
    SKIP_WITHOUT_POSTGRES();
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(fds[0]);
        std::string error;
        auto cluster = PgCluster::start(error);
        const std::string line = cluster ? std::to_string(cluster->pid()) + " " +
                                               std::to_string(cluster->port()) + " " +
                                               cluster->folder() + "\n"
                                         : "0 0 " + error + "\n";
        [[maybe_unused]] const auto written = ::write(fds[1], line.data(), line.size());
        ::_exit(0);  // no destructor runs
    }
    ::close(fds[1]);
    // One line: the server inherits the pipe, so its end would not come while it runs.
    std::string text;
    char c = 0;
    while (text.size() < 4096 && ::read(fds[0], &c, 1) == 1 && c != '\n') text.push_back(c);
    ::close(fds[0]);
    ::waitpid(child, nullptr, 0);

    std::istringstream in(text);
    pid_t pid = 0;
    int port = 0;
    std::string folder;
    in >> pid >> port >> folder;
    ASSERT_GT(pid, 0) << text;
    EXPECT_TRUE(endsWithin(pid, std::chrono::seconds(10)));
    EXPECT_FALSE(accepts(port));
    if (!ended(pid)) ::kill(pid, SIGKILL);  // it is ours: clean up after a failure
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
}

// The suite fixture: every test has a database of its own on the one cluster.
class PgClusterSuite : public PgClusterTest {};

TEST_F(PgClusterSuite, EachTestHasItsOwnEmptyDatabase) {
    EXPECT_EQ(url().rfind("postgresql://tavlon@127.0.0.1:", 0), 0u) << url();
    const std::string tables = "SELECT count(*) FROM pg_tables WHERE schemaname = 'public'";
    EXPECT_EQ(cluster().query(database(), tables), "0");
    ASSERT_TRUE(cluster().query(database(), "CREATE TABLE mine(x int)"));
    const std::string other = freshDatabase();
    ASSERT_FALSE(other.empty());
    EXPECT_NE(other, url());
    EXPECT_EQ(cluster().query(other.substr(other.rfind('/') + 1), tables), "0");
    EXPECT_EQ(cluster().query(database(), tables), "1");
}

}  // namespace
}  // namespace tavlon_test
