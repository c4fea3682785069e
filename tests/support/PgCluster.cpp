#include "PgCluster.h"

#include "FreePort.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

namespace tavlon_test {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr const char* kUser = "tavlon";

bool hasPrograms(const fs::path& dir) {
    for (const char* name : {"initdb", "postgres", "psql"})
        if (access((dir / name).c_str(), X_OK) != 0) return false;
    return true;
}

// Whether a user other than the owner can reach a folder (every ancestor searchable by all).
bool reachableByAll(const fs::path& dir) {
    for (fs::path p = fs::absolute(dir); !p.empty(); p = p.parent_path()) {
        struct stat st {};
        if (::stat(p.c_str(), &st) != 0 || !(st.st_mode & S_IXOTH)) return false;
        if (p == p.root_path()) break;
    }
    return true;
}

bool validName(const std::string& name) {
    return !name.empty() && name.size() < 64 && std::all_of(name.begin(), name.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
    });
}

std::string readFile(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

struct Identity {
    bool drop = false;
    uid_t uid = 0;
    gid_t gid = 0;
};

// A program's command line and environment, made before the fork: the child of a threaded
// process may only make system calls until it runs the program.
class Command {
  public:
    explicit Command(const std::vector<std::string>& argv) : argv_(argv) {
        for (char** e = environ; *e; ++e) {
            const std::string entry = *e;
            // The client programs read these and would go elsewhere than told.
            if (entry.rfind("PG", 0) == 0) continue;
            env_.push_back(entry);
        }
        for (auto& a : argv_) args_.push_back(a.data());
        args_.push_back(nullptr);
        for (auto& e : env_) envp_.push_back(e.data());
        envp_.push_back(nullptr);
    }
    char* const* args() const { return args_.data(); }
    char* const* envp() const { return envp_.data(); }

  private:
    std::vector<std::string> argv_;
    std::vector<std::string> env_;
    std::vector<char*> args_;
    std::vector<char*> envp_;
};

// In a forked child: becomes `who` (when asked), sends standard output to `out` (or the log)
// and standard error to `log`, reads nothing, dies with its parent, and runs the program.
[[noreturn]] void execAs(const Identity& who, const Command& command, int out, int log) {
    const int null = ::open("/dev/null", O_RDONLY);
    if (null >= 0) ::dup2(null, STDIN_FILENO);
    ::dup2(out >= 0 ? out : log, STDOUT_FILENO);
    ::dup2(log, STDERR_FILENO);
    // Nothing else the test process holds open (a pipe another test reads to its end, a
    // listening socket) may live on in a server that outlasts it.
    ::close_range(3, ~0U, 0);
    if (who.drop &&
        (::setgroups(0, nullptr) != 0 || ::setgid(who.gid) != 0 || ::setuid(who.uid) != 0))
        ::_exit(126);
    // Set after the change of user, which would clear it.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    ::execve(command.args()[0], command.args(), command.envp());
    ::_exit(127);
}

// Runs a program to its end (killed at `limit`); its exit status, -1 when it could not run or
// was killed. Its standard output is appended to `output` when given, else goes to `logPath`
// with its standard error.
int runToEnd(const Identity& who, const std::vector<std::string>& argv, const fs::path& logPath,
             std::chrono::seconds limit, std::string* output = nullptr) {
    const Command command(argv);
    const int log = ::open(logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (log < 0) return -1;
    int pipeFds[2] = {-1, -1};
    if (output && ::pipe2(pipeFds, O_CLOEXEC) != 0) {
        ::close(log);
        return -1;
    }
    const pid_t pid = ::fork();
    if (pid == 0) execAs(who, command, pipeFds[1], log);
    ::close(log);
    if (pipeFds[1] >= 0) ::close(pipeFds[1]);
    if (pid < 0) {
        if (pipeFds[0] >= 0) ::close(pipeFds[0]);
        return -1;
    }
    const auto deadline = Clock::now() + limit;
    bool killed = false;
    if (pipeFds[0] >= 0) {
        char buffer[4096];
        for (;;) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            pollfd p{pipeFds[0], POLLIN, 0};
            if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0) {
                killed = true;
                break;
            }
            const ssize_t n = ::read(pipeFds[0], buffer, sizeof buffer);
            if (n <= 0) break;
            output->append(buffer, static_cast<std::size_t>(n));
        }
        ::close(pipeFds[0]);
    }
    int status = 0;
    while (!killed && ::waitpid(pid, &status, WNOHANG) == 0) {
        if (Clock::now() >= deadline) {
            killed = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (killed) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
        return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The user the server programs run as.
uid_t ownerUid(const Identity& who) {
    return who.drop ? who.uid : ::geteuid();
}

// A template cluster is the same for every test of one PostgreSQL build and user: initdb runs
// once (a second) and later clusters copy its folder (a tenth of that). It stays in the
// temporary folder as "tavlon-pg-template-…"; deleting it only costs the next start a second.
// One not owned by the user, or writable by others, is not trusted.
fs::path templateFolder(const Identity& owner, const std::string& bin, const fs::path& base) {
    struct stat program {};
    ::stat((bin + "/postgres").c_str(), &program);
    char key[96];
    std::snprintf(key, sizeof key, "tavlon-pg-template-%u-%llx-%llx", ownerUid(owner),
                  static_cast<unsigned long long>(program.st_size),
                  static_cast<unsigned long long>(program.st_mtime));
    return base / key;
}

bool trusted(const fs::path& folder, uid_t owner) {
    struct stat st {};
    return ::lstat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == owner &&
           !(st.st_mode & (S_IWGRP | S_IWOTH));
}

// Makes the cluster's data folder `folder`/data: a copy of the template, made first if need be.
bool makeData(const Identity& owner, const std::string& bin, const fs::path& base,
              const fs::path& folder, std::string& error) {
    const fs::path shared = templateFolder(owner, bin, base);
    std::error_code ec;
    if (!fs::exists(shared / "data" / "PG_VERSION", ec)) {
        // Made aside and renamed into place, so a half-made template is never seen; when two
        // tests race, the second rename fails and its copy is dropped.
        std::string pattern = (base / "tavlon-pg-init-XXXXXX").string();
        if (!::mkdtemp(pattern.data()) ||
            (owner.drop && ::chown(pattern.c_str(), owner.uid, owner.gid) != 0)) {
            error = "cannot make a folder in " + base.string();
            return false;
        }
        ::chmod(pattern.c_str(), 0755);
        // No locale: the cluster behaves the same whatever the machine's language settings.
        const int initdb = runToEnd(owner,
                                    {bin + "/initdb", "-D", pattern + "/data", "-U", kUser,
                                     "--auth=trust", "--no-locale", "-E", "UTF8", "--no-sync"},
                                    folder / "initdb.log", std::chrono::seconds(120));
        if (initdb != 0) {
            fs::remove_all(pattern, ec);
            error = "initdb failed (status " + std::to_string(initdb) +
                    "): " + readFile(folder / "initdb.log");
            return false;
        }
        if (::rename(pattern.c_str(), shared.c_str()) != 0) fs::remove_all(pattern, ec);
    }
    if (!trusted(shared, ownerUid(owner))) {
        error = shared.string() + " is not this user's own: remove it";
        return false;
    }
    const int copied =
        runToEnd(owner, {"/bin/cp", "-a", (shared / "data").string(), folder.string()},
                 folder / "initdb.log", std::chrono::seconds(60));
    if (copied != 0) {
        error = "cannot copy the template cluster: " + readFile(folder / "initdb.log");
        return false;
    }
    return true;
}

}  // namespace

std::string PgCluster::binDir() {
    if (const char* given = std::getenv("TAVLON_PG_BIN"); given && *given)
        return hasPrograms(given) ? std::string(given) : std::string();
    const fs::path root = "/usr/lib/postgresql";
    std::error_code ec;
    int best = -1;
    std::string found;
    for (const auto& entry : fs::directory_iterator(root, ec)) {
        const std::string name = entry.path().filename().string();
        if (name.empty() ||
            !std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; }))
            continue;
        const int version = std::atoi(name.c_str());
        if (version > best && hasPrograms(entry.path() / "bin")) {
            best = version;
            found = (entry.path() / "bin").string();
        }
    }
    return found;
}

std::unique_ptr<PgCluster> PgCluster::start(std::string& error) {
    std::unique_ptr<PgCluster> cluster(new PgCluster());
    cluster->bin_ = binDir();
    if (cluster->bin_.empty()) {
        error = "the PostgreSQL server programs (initdb, postgres, psql) are not installed";
        return nullptr;
    }
    if (::geteuid() == 0) {
        const char* name = std::getenv("TAVLON_PG_USER");
        if (!name || !*name) name = "nobody";
        const passwd* user = ::getpwnam(name);
        if (!user || user->pw_uid == 0) {
            error = std::string("running as root, and PostgreSQL refuses root: no user '") + name +
                    "' to run it as (set TAVLON_PG_USER)";
            return nullptr;
        }
        cluster->dropPrivileges_ = true;
        cluster->uid_ = user->pw_uid;
        cluster->gid_ = user->pw_gid;
    }
    fs::path base = fs::temp_directory_path();
    if (cluster->dropPrivileges_ && !reachableByAll(base)) base = "/tmp";
    std::string pattern = (base / "tavlon-pg-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) {
        error = "cannot make a folder in " + base.string();
        return nullptr;
    }
    cluster->folder_ = pattern;
    const fs::path folder = pattern;
    std::error_code ec;
    fs::create_directory(folder / "socket", ec);
    if (cluster->dropPrivileges_ &&
        (::chown(folder.c_str(), cluster->uid_, cluster->gid_) != 0 ||
         ::chown((folder / "socket").c_str(), cluster->uid_, cluster->gid_) != 0)) {
        error = "cannot hand " + folder.string() + " to the user running PostgreSQL";
        return nullptr;
    }

    const Identity owner{cluster->dropPrivileges_, cluster->uid_, cluster->gid_};
    if (!makeData(owner, cluster->bin_, base, folder, error)) return nullptr;
    if (!cluster->launch(error)) return nullptr;
    if (!cluster->createDatabase("tavlon", error)) return nullptr;
    return cluster;
}

bool PgCluster::launch(std::string& error) {
    const fs::path folder = folder_;
    const Identity owner{dropPrivileges_, uid_, gid_};
    // A port taken between the probe and the bind makes the server stop at once; a few more
    // tries then find another.
    for (int attempt = 0; attempt < 5; ++attempt) {
        port_ = freeLoopbackPort();
        const fs::path logPath = folder / "server.log";
        const int log = ::open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (log < 0 || port_ == 0) {
            error = "cannot open " + logPath.string() + " or find a free port";
            if (log >= 0) ::close(log);
            return false;
        }
        // Enough connections for two servers' pools and the test's own.
        const std::vector<std::string> argv = {
            bin_ + "/postgres",
            "-D",
            (folder / "data").string(),
            "-p",
            std::to_string(port_),
            "-c",
            "listen_addresses=127.0.0.1",
            "-c",
            "unix_socket_directories=" + (folder / "socket").string(),
            "-c",
            "max_connections=300",
            "-c",
            "shared_buffers=32MB",
            "-c",
            "fsync=off",
            "-c",
            "full_page_writes=off",
            "-c",
            "logging_collector=off"};
        const Command command(argv);
        pid_ = ::fork();
        if (pid_ == 0) execAs(owner, command, -1, log);
        ::close(log);
        if (pid_ < 0) {
            error = "cannot start postgres";
            return false;
        }
        const auto deadline = Clock::now() + std::chrono::seconds(60);
        bool exited = false;
        while (Clock::now() < deadline) {
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                exited = true;
                pid_ = -1;
                break;
            }
            if (readFile(logPath).find("ready to accept connections") != std::string::npos)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        const std::string text = readFile(logPath);
        if (!exited) {
            stop();
            error = "postgres did not come up within 60 s: " + text;
            return false;
        }
        if (text.find("could not bind") == std::string::npos &&
            text.find("could not create any TCP/IP sockets") == std::string::npos) {
            error = "postgres stopped at start: " + text;
            return false;
        }
    }
    error = "postgres found no free port: " + log();
    return false;
}

void PgCluster::stop() {
    if (pid_ <= 0) return;
    // SIGINT is the fast shutdown: sessions are ended, nothing is kept for a restart.
    ::kill(pid_, SIGINT);
    const auto deadline = Clock::now() + std::chrono::seconds(15);
    int status = 0;
    while (::waitpid(pid_, &status, WNOHANG) == 0) {
        if (Clock::now() >= deadline) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    pid_ = -1;
}

PgCluster::~PgCluster() {
    stop();
    if (!folder_.empty()) {
        std::error_code ec;
        fs::remove_all(folder_, ec);
    }
}

bool PgCluster::createDatabase(const std::string& name, std::string& error) const {
    if (!validName(name)) {
        error = "not a database name for a test: '" + name + "'";
        return false;
    }
    std::string complaint;
    if (!query("postgres", "CREATE DATABASE " + name, &complaint)) {
        error = "cannot create database " + name + ": " + complaint;
        return false;
    }
    return true;
}

std::string PgCluster::url(const std::string& database) const {
    return std::string("postgresql://") + kUser + "@127.0.0.1:" + std::to_string(port_) + "/" +
           database;
}

std::optional<std::string> PgCluster::query(const std::string& database, const std::string& sql,
                                            std::string* error) const {
    const fs::path logPath = fs::path(folder_) / "psql.log";
    std::error_code ec;
    fs::remove(logPath, ec);
    std::string output;
    // psql runs as the test's own user: the server trusts any local connection, and root may
    // run clients.
    const int status =
        runToEnd({},
                 {bin_ + "/psql", "-X", "-w", "-q", "-A", "-t", "-v", "ON_ERROR_STOP=1", "-h",
                  "127.0.0.1", "-p", std::to_string(port_), "-U", kUser, "-d", database, "-c", sql},
                 logPath, std::chrono::seconds(60), &output);
    if (status != 0) {
        if (error) *error = "psql status " + std::to_string(status) + ": " + readFile(logPath);
        return std::nullopt;
    }
    if (!output.empty() && output.back() == '\n') output.pop_back();
    return output;
}

std::string PgCluster::log() const {
    return readFile(fs::path(folder_) / "server.log");
}

std::unique_ptr<PgCluster> PgClusterTest::cluster_;
std::string PgClusterTest::startError_;
int PgClusterTest::databases_ = 0;

void PgClusterTest::SetUpTestSuite() {
    if (!cluster_ && !PgCluster::binDir().empty()) cluster_ = PgCluster::start(startError_);
}

void PgClusterTest::TearDownTestSuite() {
    cluster_.reset();
}

void PgClusterTest::SetUp() {
    if (PgCluster::binDir().empty())
        GTEST_SKIP() << "PostgreSQL is not installed (no initdb, postgres and psql in "
                        "/usr/lib/postgresql/*/bin or $TAVLON_PG_BIN): scripts/setup installs it";
    ASSERT_TRUE(cluster_) << "the test cluster did not start: " << startError_;
    url_ = freshDatabase();
    database_ = "t" + std::to_string(databases_);
    ASSERT_FALSE(url_.empty());
}

std::string PgClusterTest::freshDatabase() {
    const std::string name = "t" + std::to_string(++databases_);
    std::string error;
    if (!cluster_->createDatabase(name, error)) {
        ADD_FAILURE() << error;
        return {};
    }
    return cluster_->url(name);
}

}  // namespace tavlon_test
