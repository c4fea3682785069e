#pragma once

// Test support: a throw-away PostgreSQL cluster in a temporary folder, on a free loopback port,
// for tests of the server's PostgreSQL back end. Link the `pg_cluster` target.
//
//   std::string error;
//   auto cluster = tavlon_test::PgCluster::start(error);   // nullptr and a reason on failure
//   cluster->createDatabase("library", error);
//   run("--db", cluster->url("library"));                   //
//   postgresql://tavlon@127.0.0.1:N/library
//
// The cluster trusts every local connection (it listens on 127.0.0.1 and a socket inside its
// folder only) and skips fsync: it lives for one test binary and holds nothing worth keeping.
//
// initdb runs once per PostgreSQL build and user, into a template folder beside the clusters
// ("tavlon-pg-template-…" in the temporary folder); each cluster starts from a copy of it, in
// about half a second.
//
// The postmaster is a child of the test process, not a daemon: it gets SIGKILL when the test
// process dies, so a test that crashes leaves no server running. The object's destructor stops
// it and removes the folder.
//
// PostgreSQL refuses to run as root, and CI runs as root: there the server programs run as the
// unprivileged user "nobody" (or $TAVLON_PG_USER), which owns the cluster's folder. The test
// itself stays root and talks to the cluster over TCP.

#include <gtest/gtest.h>
#include <sys/types.h>

#include <memory>
#include <optional>
#include <string>

namespace tavlon_test {

class PgCluster {
  public:
    // The folder of the PostgreSQL server programs: $TAVLON_PG_BIN, or the newest
    // /usr/lib/postgresql/<version>/bin; empty when no folder holds initdb, postgres and psql.
    static std::string binDir();

    // Starts a new cluster with one database, "tavlon". nullptr, with the reason in `error`,
    // when the programs are missing or the server does not come up.
    static std::unique_ptr<PgCluster> start(std::string& error);

    ~PgCluster();
    PgCluster(const PgCluster&) = delete;
    PgCluster& operator=(const PgCluster&) = delete;

    // Creates an empty database; `name` is letters, digits and '_' (anything else is refused).
    bool createDatabase(const std::string& name, std::string& error) const;

    // The connection URL of a database of this cluster (user "tavlon", no password).
    std::string url(const std::string& database = "tavlon") const;

    // Runs SQL with psql on a database and answers what it prints (rows as lines, columns
    // separated by '|', no headers), or nothing when psql fails; its complaint goes to `error`.
    std::optional<std::string> query(const std::string& database, const std::string& sql,
                                     std::string* error = nullptr) const;

    int port() const { return port_; }
    pid_t pid() const { return pid_; }
    const std::string& folder() const { return folder_; }
    // What the server has logged so far, for failure messages.
    std::string log() const;

  private:
    PgCluster() = default;
    bool launch(std::string& error);
    void stop();

    std::string bin_;
    std::string folder_;
    int port_ = 0;
    pid_t pid_ = -1;
    uid_t uid_ = 0;  // who runs the server programs, when the test runs as root
    gid_t gid_ = 0;
    bool dropPrivileges_ = false;
};

// A test suite whose tests each get a fresh database on one cluster shared by the suite
// (starting a cluster takes a second or two; a database a few milliseconds). Tests are
// skipped, saying why, when PostgreSQL is not installed; any other failure to start fails them.
class PgClusterTest : public ::testing::Test {
  public:
    static void SetUpTestSuite();
    static void TearDownTestSuite();

  protected:
    void SetUp() override;

    // The URL of this test's own database.
    const std::string& url() const { return url_; }
    const std::string& database() const { return database_; }
    // A further empty database, for a test that needs two; its URL.
    std::string freshDatabase();
    static PgCluster& cluster() { return *cluster_; }

  private:
    static std::unique_ptr<PgCluster> cluster_;
    static std::string startError_;
    static int databases_;
    std::string database_;
    std::string url_;
};

}  // namespace tavlon_test
