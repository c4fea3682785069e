// The tavlon-server program itself: first start, the files it makes, sign-in over both
// ports, a killed process keeping its committed sign-in, and a clean stop on SIGTERM.
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>

#include "ServerFixture.h"

namespace server::testing {
namespace {

// A running tavlon-server whose standard error the test reads.
class Program {
  public:
    // Starts the program with its standard error tied to a pipe and returns at once, without
    // waiting for it to be ready; waitForPort does that.
    explicit Program(const std::vector<std::string>& args) {
        int fds[2];
        // Without a pipe nothing is started: err_ stays null, so waitForPort answers -1 and the
        // destructor has nothing to end.
        if (pipe(fds) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            dup2(fds[1], STDERR_FILENO);
            close(fds[0]);
            std::vector<char*> argv{const_cast<char*>(TAVLON_SERVER_EXE)};
            for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
            // execv finds the end of the arguments by this null pointer.
            argv.push_back(nullptr);
            execv(TAVLON_SERVER_EXE, argv.data());
            // Reached only when execv fails. _exit skips the exit handlers and buffered output
            // copied from the test process, and 127 differs from the statuses 0, 1 and 2 the tests
            // expect.
            _exit(127);
        }
        // The parent has to drop its copy of the writing end, or reading would not reach end of
        // file after the program ends and stop would hang.
        close(fds[1]);
        err_ = fdopen(fds[0], "r");
    }
    ~Program() {
        // A test that fails early leaves the program running, so it is killed and reaped here.
        // Once it has been waited for, its process id may belong to another process and must not
        // be signalled.
        if (pid_ > 0 && !waited_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (err_) fclose(err_);
    }

    // Reads log lines until one contains `what`; the port after its last ':' or -1.
    int waitForPort(const std::string& what) {
        char line[1024];
        // Blocks until a line arrives or the program closes its standard error. Lines passed over
        // go to log_ and can't be matched later, so waits must follow the order in which the
        // program prints.
        while (err_ && fgets(line, sizeof line, err_)) {
            log_ += line;
            const std::string text(line);
            if (text.find(what) == std::string::npos) continue;
            return std::atoi(text.substr(text.rfind(':') + 1).c_str());
        }
        return -1;
    }
    // Signals the program and answers its exit status, reading the rest of its log.
    int stop(int signal) {
        // Signal 0 delivers nothing, so stop(0) simply waits for a program that is expected to end
        // by itself.
        kill(pid_, signal);
        // The log is drained before waitpid: a program blocked on a full pipe could not end, and
        // both sides would wait for each other.
        char line[1024];
        while (err_ && fgets(line, sizeof line, err_)) log_ += line;
        int status = 0;
        waitpid(pid_, &status, 0);
        waited_ = true;
        return status;
    }
    // Signals the program and answers whether it ended within the time, with its status.
    bool stopWithin(int signal, std::chrono::seconds limit, int& status) {
        // Unlike stop, this doesn't read the log and gives up after the limit, so a program that
        // ignores the signal fails the test instead of hanging it.
        kill(pid_, signal);
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < deadline) {
            // With WNOHANG the call returns 0 while the program still runs; status is meaningful
            // only when the process id comes back.
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                waited_ = true;
                return true;
            }
            usleep(10000);
        }
        // waited_ stays false, which leaves the kill to the destructor.
        return false;
    }
    const std::string& log() const { return log_; }

  private:
    pid_t pid_ = -1;
    FILE* err_ = nullptr;
    // Holds what has been read so far; it is the whole log only after stop.
    std::string log_;
    bool waited_ = false;
};

// Value of the first line that starts with the key and an equals sign, or empty when the file or
// key is missing. Including the sign keeps a longer key with the same beginning from matching.
std::string setting(const std::string& file, const std::string& key) {
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(key + "=", 0) == 0) return line.substr(key.size() + 1);
    return {};
}

// Permission bits without the file type, or 0 when the file can't be examined, which then fails a
// comparison with 0600.
unsigned modeOf(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 ? (st.st_mode & 0777) : 0;
}

rapidjson::Document httpsGet(int port, const std::string& ca, const std::string& target) {
    httplib::SSLClient client("127.0.0.1", port);
    client.set_ca_cert_path(ca.c_str());
    client.enable_server_certificate_verification(true);
    const auto res = client.Get(target.c_str());
    return parse(res ? res->body : std::string());
}

// The token is the whole Authorization value, with no scheme word before it. A failed transfer
// gives an empty document, for which statusOf answers -999.
rapidjson::Document httpPost(int port, const std::string& path, const std::string& body,
                             const std::string& token) {
    httplib::Client client("127.0.0.1", port);
    const auto res = client.Post(path.c_str(), {{"Authorization", token}}, body,
                                 "application/x-www-form-urlencoded");
    return parse(res ? res->body : std::string());
}

TEST(ProgramTest, FirstStartSignInKillRestartAndStopOnSigterm) {
    TempDir dir;
    // Both runs use these arguments and so share one data folder. Port 0 lets the system pick free
    // ports, and request logging is on so that the searches for token and secret test a log that
    // could leak them.
    const std::vector<std::string> args = {"--data-dir",    dir.path(), "--seed",
                                           "/nonexistent",  "--port",   "0",
                                           "--signin-port", "0",        "--log-requests"};
    // Declared outside the block because the second run needs what the first one issued.
    std::string token, openid, secret;
    {
        Program first(args);
        const int api = first.waitForPort("game server listening");
        const int https = first.waitForPort("sign-in service listening");
        ASSERT_GT(api, 0) << first.log();
        ASSERT_GT(https, 0) << first.log();
        const std::string conf = dir.path() + "/signin.conf";
        const std::string appid = setting(conf, "appid");
        secret = setting(conf, "secret");
        EXPECT_EQ(appid.size(), 18u);
        EXPECT_EQ(appid.rfind("wx", 0), 0u);
        EXPECT_EQ(secret.size(), 32u);
        EXPECT_EQ(modeOf(conf), 0600u);
        EXPECT_EQ(modeOf(dir.path() + "/signin-key.pem"), 0600u);

        const std::string ca = dir.path() + "/signin-cert.pem";
        // The service issues a one-time step towards sign-in here: the code is exchanged for an
        // access token, which the game server then takes together with the open id.
        const auto code = httpsGet(https, ca, "/dev/authorize?appid=" + appid + "&nickname=kim");
        ASSERT_TRUE(code.HasMember("code"));
        const auto access =
            httpsGet(https, ca,
                     "/sns/oauth2/access_token?appid=" + appid + "&secret=" + secret +
                         "&code=" + code["code"].GetString() + "&grant_type=authorization_code");
        ASSERT_TRUE(access.HasMember("access_token"));
        openid = access["openid"].GetString();
        const auto signIn = httpPost(api, "/api/getWXToken",
                                     "openid=" + openid + "&uname=kim&headimg=&access_token=" +
                                         access["access_token"].GetString(),
                                     "");
        ASSERT_EQ(statusOf(signIn), 1);
        token = signIn["user"]["token"].GetString();
        // Killed without warning: the committed sign-in must survive.
        const int status = first.stop(SIGKILL);
        // Death by signal, not an exit, proves that no orderly shutdown had a chance to write
        // anything.
        EXPECT_TRUE(WIFSIGNALED(status));
        // Searched after stop, when the log is complete.
        EXPECT_EQ(first.log().find(token), std::string::npos);
        EXPECT_EQ(first.log().find(secret), std::string::npos);
    }
    Program second(args);
    // The port is read again, since the system may pick another one for the second run.
    const int api = second.waitForPort("game server listening");
    ASSERT_GT(api, 0) << second.log();
    // Succeeds only if the open id and token from before the kill are still known.
    const auto renewed = httpPost(api, "/api/getOldToken", "openid=" + openid, token);
    EXPECT_EQ(statusOf(renewed), 1);
    const int status = second.stop(SIGTERM);
    ASSERT_TRUE(WIFEXITED(status)) << second.log();
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_NE(second.log().find("stopped"), std::string::npos);
    EXPECT_EQ(second.log().find(secret), std::string::npos);
}

// A stop signal that arrives while the servers are still starting (as during the first-start
// import) must still stop them, not be lost before their accept loops run.
TEST(ProgramTest, StopSignalDuringStartUpStillStops) {
    // Where the signal lands in the start differs from run to run, so several attempts give a lost
    // signal more chances to show.
    for (int attempt = 0; attempt < 5; ++attempt) {
        TempDir dir;
        Program program({"--data-dir", dir.path(), "--seed", "/nonexistent", "--port", "0",
                         "--signin-port", "0"});
        // Returns at the game server's line, without waiting for the sign-in service.
        ASSERT_GT(program.waitForPort("game server listening"), 0) << program.log();
        int status = 0;
        ASSERT_TRUE(program.stopWithin(SIGTERM, std::chrono::seconds(20), status))
            << "still running 20 s after SIGTERM, attempt " << attempt;
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << attempt;
    }
}

TEST(ProgramTest, ADamagedDatabaseStopsTheStartWithAMessage) {
    TempDir dir;
    const std::string db = dir.path() + "/tavlon.db";
    seedSmallLibrary(db);
    // A failed ASSERT inside the helper returns from the helper alone, so this test has to stop
    // itself.
    if (::testing::Test::HasFatalFailure()) return;
    {
        // Opening for both reading and writing keeps the existing content, where writing alone
        // would empty the file. The block closes the file before the program opens it.
        std::ofstream damage(db, std::ios::in | std::ios::out | std::ios::binary);
        // Overwrites bytes 12288 to 28671 and leaves the start of the file, with SQLite's header,
        // as it was.
        damage.seekp(3 * 4096);
        damage << std::string(4 * 4096, 'Z');
    }
    Program p({"--data-dir", dir.path(), "--seed", "/nonexistent", "--port", "0", "--signin-port",
               "off"});
    const int status = p.stop(0);
    ASSERT_TRUE(WIFEXITED(status)) << p.log();
    // Status 1 marks a failed start, apart from the 2 of a bad command line.
    EXPECT_EQ(WEXITSTATUS(status), 1) << p.log();
    EXPECT_NE(p.log().find("is damaged"), std::string::npos) << p.log();
    EXPECT_EQ(p.log().find("listening"), std::string::npos) << p.log();
}

TEST(ProgramTest, MaxBodyOptionIsTheCapOfEveryForm) {
    TempDir dir;
    Program p({"--data-dir", dir.path(), "--seed", "/nonexistent", "--port", "0", "--signin-port",
               "off", "--max-body", "1048576"});
    const int api = p.waitForPort("game server listening");
    ASSERT_GT(api, 0) << p.log();
    httplib::Client client("127.0.0.1", api);
    // The rest of the form adds 13 bytes, so 900,013 stays under the cap of 1,048,576 and
    // 1,100,013 exceeds it. Only the HTTP status counts here: a form without a token may be
    // refused in its JSON and still be a 200.
    for (const auto& [size, status] :
         {std::pair{std::size_t{9000}, 200}, std::pair{std::size_t{900'000}, 200},
          std::pair{std::size_t{1'100'000}, 413}}) {
        const auto res = client.Post("/api/getOldToken", "openid=o&pad=" + std::string(size, 'x'),
                                     "application/x-www-form-urlencoded");
        ASSERT_TRUE(res) << size;
        EXPECT_EQ(res->status, status) << size;
    }
}

// A face generated for a user without a picture: its address is the service's own unless
// clients reach the service elsewhere (a balancer in front of several servers), and the
// picture is served at that address's path.
TEST(ProgramTest, GeneratedFacesAreAtThePublicAddressWhenOneIsGiven) {
    const struct {
        std::vector<std::string> extra;
        std::string base;  // empty: this instance's own address
    } cases[] = {
        {{}, ""},
        {{"--signin-public-url", "https://tavlon.example:9443/"}, "https://tavlon.example:9443"}};
    for (const auto& c : cases) {
        // A fresh folder for each case, so that the certificate is made under that case's options.
        TempDir dir;
        std::vector<std::string> args = {"--data-dir", dir.path(), "--seed",        "/nonexistent",
                                         "--port",     "0",        "--signin-port", "0"};
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        Program p(args);
        const int https = p.waitForPort("sign-in service listening");
        ASSERT_GT(https, 0) << p.log();
        const std::string conf = dir.path() + "/signin.conf", ca = dir.path() + "/signin-cert.pem";
        const std::string appid = setting(conf, "appid");
        const auto code = httpsGet(https, ca, "/dev/authorize?appid=" + appid + "&nickname=kim");
        ASSERT_TRUE(code.HasMember("code")) << p.log();
        const auto access = httpsGet(
            https, ca,
            "/sns/oauth2/access_token?appid=" + appid + "&secret=" + setting(conf, "secret") +
                "&code=" + code["code"].GetString() + "&grant_type=authorization_code");
        ASSERT_TRUE(access.HasMember("access_token"));
        const std::string openid = access["openid"].GetString();
        const auto info = httpsGet(
            https, ca,
            "/sns/userinfo?access_token=" + std::string(access["access_token"].GetString()) +
                "&openid=" + openid);
        ASSERT_TRUE(info.HasMember("headimgurl"));
        // Without the option the address carries the port the system picked, so it can be built
        // only after the start. With it, the closing slash of the argument must be gone.
        const std::string base =
            c.base.empty() ? "https://127.0.0.1:" + std::to_string(https) : c.base;
        const std::string path = "/dev/headimg/" + openid + ".png";
        EXPECT_EQ(info["headimgurl"].GetString(), base + path);
        // Clients reach the service at the public address: its certificate names that host.
        EXPECT_EQ(certificateNames(ca, "tavlon.example"), !c.base.empty());

        // The picture is fetched from the local port in both cases, as the public name is just an
        // example; the path is what the two addresses share.
        httplib::SSLClient client("127.0.0.1", https);
        client.set_ca_cert_path(ca.c_str());
        client.enable_server_certificate_verification(true);
        const auto png = client.Get(path.c_str());
        ASSERT_TRUE(png);
        EXPECT_EQ(png->status, 200);
        EXPECT_EQ(png->get_header_value("Content-Type"), "image/png");
    }
}

TEST(ProgramTest, BadCommandLineIsRefusedWithUsage) {
    // The first element spells out its type because the list's element type can't be deduced from
    // bare braces.
    for (const std::vector<std::string>& args : {std::vector<std::string>{"--port", "http"},
                                                 {"--port", "70000"},
                                                 {"--threads"},
                                                 {"--signin-public-url", "ftp://lb.example"},
                                                 {"--bogus", "1"}}) {
        Program p(args);
        // No signal is sent: the program has to end by itself, before it serves anything.
        const int status = p.stop(0);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 2);
        EXPECT_NE(p.log().find("usage"), std::string::npos);
    }
}

TEST(ProgramTest, HelpExitsZeroWithoutComplaint) {
    Program p({"--help"});
    const int status = p.stop(0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // The pipe carries standard error alone, so an empty log means that nothing was reported as an
    // error.
    EXPECT_EQ(p.log(), "") << "the usage goes to standard output";
}

}  // namespace
}  // namespace server::testing
