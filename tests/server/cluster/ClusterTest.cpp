// Two tavlon-server instances over one PostgreSQL database behind HAProxy, started with
// scripts/run-cluster as a user would: any instance finishes what another began, 200 clients
// at once are served by both without an error, and an instance killed under load loses no
// write it acknowledged while the other goes on serving.
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "FreePort.h"
#include "PgCluster.h"
#include "ServerFixture.h"
#include "Subprocess.h"

namespace server::testing {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

std::string haproxyProgram() {
    for (const char* path : {"/usr/sbin/haproxy", "/usr/bin/haproxy"})
        if (::access(path, X_OK) == 0) return path;
    return {};
}

std::map<std::string, std::string> readSettings(const std::string& file) {
    std::map<std::string, std::string> values;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
        const auto eq = line.find('=');
        if (line.empty() || line[0] == '#' || eq == std::string::npos) continue;
        values[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return values;
}

// What HAProxy's stats socket answers to one command.
std::string askHaproxy(const std::string& socketPath, const std::string& command) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    socketPath.copy(addr.sun_path, sizeof addr.sun_path - 1);
    std::string answer;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
        ::write(fd, command.data(), command.size()) == static_cast<ssize_t>(command.size())) {
        char buffer[4096];
        for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;)
            answer.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return answer;
}

// Sessions HAProxy sent to each server of a backend ("stot" of "show stat").
std::map<std::string, long> sessionsPerServer(const std::string& stats,
                                              const std::string& backend) {
    std::istringstream in(stats);
    std::string header;
    std::getline(in, header);
    std::vector<std::string> columns;
    std::istringstream h(header.substr(header.rfind('#') == 0 ? 2 : 0));
    for (std::string c; std::getline(h, c, ',');) columns.push_back(c);
    std::size_t stot = 0;
    while (stot < columns.size() && columns[stot] != "stot") ++stot;
    std::map<std::string, long> out;
    for (std::string line; std::getline(in, line);) {
        std::vector<std::string> fields;
        std::istringstream f(line);
        for (std::string v; std::getline(f, v, ',');) fields.push_back(v);
        if (fields.size() > stot && fields[0] == backend && fields[1] != "BACKEND")
            out[fields[1]] = std::atol(fields[stot].c_str());
    }
    return out;
}

struct Instance {
    pid_t pid = 0;
    int api = 0;
    int signIn = 0;
};

struct Account {
    std::string openid;
    std::string token;
    std::string uid;
};

// One client's connections: to a game server and to a sign-in service (either an instance's
// own or HAProxy's front), kept alive between requests as the app keeps them.
class Client {
  public:
    Client(int apiPort, int signInPort, const std::string& ca)
        : api_("127.0.0.1", apiPort), signIn_("127.0.0.1", signInPort) {
        api_.set_keep_alive(true);
        api_.set_tcp_nodelay(true);  // a request's head and body go out together
        api_.set_read_timeout(30);
        signIn_.set_ca_cert_path(ca.c_str());
        signIn_.enable_server_certificate_verification(true);
        signIn_.set_read_timeout(30);
        signIn_.set_tcp_nodelay(true);
    }

    rapidjson::Document call(const std::string& path, const std::string& body,
                             const std::string& token = "") {
        const auto res = api_.Post(path.c_str(), {{"Authorization", token}}, body,
                                   "application/x-www-form-urlencoded");
        return parse(res && res->status == 200 ? res->body : std::string());
    }
    rapidjson::Document wechat(const std::string& target) {
        const auto res = fetch(target);
        return parse(res && res->status == 200 ? res->body : std::string());
    }
    httplib::Result fetch(const std::string& target) { return signIn_.Get(target.c_str()); }

    // The whole sign-in: a code, the access token for it, then the game server's token.
    std::optional<Account> signInAs(const std::string& appid, const std::string& secret,
                                    const std::string& nickname) {
        const auto code = wechat("/dev/authorize?appid=" + appid + "&nickname=" + nickname);
        if (!code.IsObject() || !code.HasMember("code")) return std::nullopt;
        const auto access =
            wechat("/sns/oauth2/access_token?appid=" + appid + "&secret=" + secret +
                   "&code=" + code["code"].GetString() + "&grant_type=authorization_code");
        if (!access.IsObject() || !access.HasMember("access_token")) return std::nullopt;
        const std::string openid = access["openid"].GetString();
        const auto user = call("/api/getWXToken",
                               "openid=" + openid + "&uname=" + nickname +
                                   "&headimg=&access_token=" + access["access_token"].GetString());
        if (statusOf(user) != 1) return std::nullopt;
        return Account{openid, user["user"]["token"].GetString(),
                       std::to_string(user["user"]["id"].GetInt64())};
    }

  private:
    httplib::Client api_;
    httplib::SSLClient signIn_;
};

class ClusterTest : public tavlon_test::PgClusterTest {
  protected:
    void SetUp() override {
        PgClusterTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        // A connection to a killed instance fails as an error, not as the end of the test.
        ::signal(SIGPIPE, SIG_IGN);
        if (haproxyProgram().empty())
            GTEST_SKIP() << "HAProxy is not installed (scripts/setup installs it)";
        seedSmallLibrary(url());
        if (HasFatalFailure()) return;
        port_ = tavlon_test::freeLoopbackPort();
        signInPort_ = tavlon_test::freeLoopbackPort();
        const std::string run = dir_.path() + "/run";
        script_ = std::make_unique<tavlon_test::Subprocess>(
            std::vector<std::string>{"/bin/bash",     TAVLON_SOURCE_DIR "/scripts/run-cluster",
                                     "--server",      TAVLON_SERVER_EXE,
                                     "--db",          url(),
                                     "--instances",   "2",
                                     "--threads",     "4",
                                     "--port",        std::to_string(port_),
                                     "--signin-port", std::to_string(signInPort_),
                                     "--data-dir",    dir_.path() + "/data",
                                     "--run-dir",     run,
                                     "--seed",        "/nonexistent"});
        ASSERT_TRUE(script_->waitForOutput("cluster ready", 120s)) << script_->output() << logs();
        auto env = readSettings(run + "/cluster.env");
        for (const char* name : {"instance1", "instance2"}) {
            std::istringstream fields(env[name]);
            Instance i;
            fields >> i.pid >> i.api >> i.signIn;
            ASSERT_GT(i.signIn, 0) << name << " in cluster.env: " << env[name];
            instances_.push_back(i);
        }
        const auto signIn = readSettings(dir_.path() + "/data/signin.conf");
        appid_ = signIn.at("appid");
        secret_ = signIn.at("secret");
        ca_ = dir_.path() + "/data/signin-cert.pem";

        // The small library's first collection, whose games the tests mark.
        Client setup(port_, signInPort_, ca_);
        const auto admin = setup.signInAs(appid_, secret_, "setup");
        ASSERT_TRUE(admin);
        const auto folders =
            setup.call("/api/getFolderList", "cblType=1&pgno=0&pgsz=10", admin->token);
        ASSERT_EQ(statusOf(folders), 1);
        const auto lists = setup.call("/api/getCblList",
                                      "cblType=1&uid=" + admin->uid + "&pgno=0&pgsz=10&folder=" +
                                          std::to_string(folders["list"][0]["id"].GetInt64()),
                                      admin->token);
        ASSERT_EQ(statusOf(lists), 1);
        collection_ = std::to_string(lists["list"][0]["id"].GetInt64());
    }

    void TearDown() override {
        if (script_) script_->stop(SIGTERM, 30s);
    }

    std::string logs() const {
        std::string text;
        for (const char* name : {"server-1.log", "server-2.log", "haproxy.log"}) {
            std::ifstream in(dir_.path() + "/run/" + name);
            std::stringstream s;
            s << in.rdbuf();
            text += std::string("\n--- ") + name + "\n" + s.str();
        }
        return text;
    }

    // Whether a user's mark on a game of the collection is set, asked of one instance.
    std::optional<bool> marked(Client& client, const Account& who, int game) {
        const auto list = client.call("/api/getCbrList",
                                      "cblIndex=" + collection_ + "&uid=" + who.uid, who.token);
        if (statusOf(list) != 1 || !list["lbls"].IsArray() ||
            list["lbls"].Size() <= static_cast<unsigned>(game))
            return std::nullopt;
        return list["lbls"][game].GetBool();
    }

    Client through() const { return Client(port_, signInPort_, ca_); }
    Client direct(const Instance& i) const { return Client(i.api, i.signIn, ca_); }

    TempDir dir_;
    std::unique_ptr<tavlon_test::Subprocess> script_;
    int port_ = 0;
    int signInPort_ = 0;
    std::vector<Instance> instances_;
    std::string appid_;
    std::string secret_;
    std::string ca_;
    std::string collection_;
};

TEST_F(ClusterTest, WhatOneInstanceBeginsTheOtherFinishes) {
    Client one = direct(instances_[0]);
    Client two = direct(instances_[1]);

    // The code comes from the first instance's sign-in service, the access token from the
    // second's, and the first confirms that access token.
    const auto code = one.wechat("/dev/authorize?appid=" + appid_ + "&nickname=kim");
    ASSERT_TRUE(code.HasMember("code"));
    const std::string exchange = "/sns/oauth2/access_token?appid=" + appid_ + "&secret=" + secret_ +
                                 "&code=" + code["code"].GetString() +
                                 "&grant_type=authorization_code";
    const auto access = two.wechat(exchange);
    ASSERT_TRUE(access.HasMember("access_token"));
    // The code is spent everywhere, not only where it was spent.
    const auto again = one.wechat(exchange);
    EXPECT_FALSE(again.HasMember("access_token"));
    ASSERT_TRUE(again.HasMember("errcode"));
    EXPECT_EQ(again["errcode"].GetInt(), 40029);

    const std::string openid = access["openid"].GetString();

    // The face an instance generates is at the front's address, where any instance serves it.
    const auto profile =
        two.wechat("/sns/userinfo?access_token=" + std::string(access["access_token"].GetString()) +
                   "&openid=" + openid);
    ASSERT_TRUE(profile.HasMember("headimgurl"));
    const std::string front = "https://127.0.0.1:" + std::to_string(signInPort_);
    const std::string path = "/dev/headimg/" + openid + ".png";
    EXPECT_EQ(profile["headimgurl"].GetString(), front + path);
    Client client = through();
    const auto face = client.fetch(path);
    ASSERT_TRUE(face);
    EXPECT_EQ(face->status, 200);
    EXPECT_EQ(face->get_header_value("Content-Type"), "image/png");

    const auto user =
        one.call("/api/getWXToken", "openid=" + openid + "&uname=kim&headimg=" + "&access_token=" +
                                        access["access_token"].GetString());
    ASSERT_EQ(statusOf(user), 1);
    const Account kim{openid, user["user"]["token"].GetString(),
                      std::to_string(user["user"]["id"].GetInt64())};

    // The token works on the other instance, and a mark set on one shows on the other.
    const auto info = two.call("/api/getUserInfo", "uid=" + kim.uid, kim.token);
    ASSERT_EQ(statusOf(info), 1);
    EXPECT_STREQ(info["user"]["uname"].GetString(), "kim");
    EXPECT_EQ(
        statusOf(two.call("/api/operMyLabel",
                          "cblIndex=" + collection_ + "&cbrIndex=2&uid=" + kim.uid, kim.token)),
        2);
    EXPECT_EQ(marked(one, kim, 1), true);

    // A token renewed on one instance replaces the old one on both.
    const auto renewed = two.call("/api/getOldToken", "openid=" + openid, kim.token);
    ASSERT_EQ(statusOf(renewed), 1);
    const std::string fresh = renewed["user"]["token"].GetString();
    EXPECT_EQ(statusOf(one.call("/api/getUserInfo", "uid=" + kim.uid, kim.token)), -1);
    EXPECT_EQ(statusOf(one.call("/api/getUserInfo", "uid=" + kim.uid, fresh)), 1);
}

TEST_F(ClusterTest, TwoHundredClientsAtOnceAreServedByBothWithoutErrors) {
    constexpr int kClients = 200;
    constexpr int kRequests = 12;
    // Signed in beforehand, a few at a time: the measure is the 200 at once that follow.
    std::vector<Account> accounts(kClients);
    {
        std::atomic<int> next{0};
        std::atomic<int> failed{0};
        std::vector<std::thread> signing;
        for (int t = 0; t < 8; ++t)
            signing.emplace_back([&] {
                Client client = through();
                for (int i; (i = next++) < kClients;) {
                    const auto a = client.signInAs(appid_, secret_, "c" + std::to_string(i));
                    if (a)
                        accounts[static_cast<std::size_t>(i)] = *a;
                    else
                        ++failed;
                }
            });
        for (auto& t : signing) t.join();
        ASSERT_EQ(failed, 0) << logs();
    }

    std::atomic<int> ready{0};
    std::atomic<bool> go{false};
    std::atomic<int> errors{0};
    std::mutex firstMutex;
    std::string first;
    std::vector<std::thread> clients;
    for (int c = 0; c < kClients; ++c)
        clients.emplace_back([&, c] {
            const Account& me = accounts[static_cast<std::size_t>(c)];
            Client client = through();
            ++ready;
            go.wait(false);
            for (int r = 0; r < kRequests; ++r) {
                std::string path, body;
                int expected = 1;
                switch (r % 4) {
                    case 0:
                        path = "/api/getUserInfo", body = "uid=" + me.uid;
                        break;
                    case 1:
                        path = "/api/getFolderList", body = "cblType=1&pgno=0&pgsz=20";
                        break;
                    case 2:
                        path = "/api/getCbrList",
                        body = "cblIndex=" + collection_ + "&uid=" + me.uid;
                        break;
                    default:  // marks game 1, unmarks it, marks it: each user ends marked
                        path = "/api/operMyLabel",
                        body = "cblIndex=" + collection_ + "&cbrIndex=1&uid=" + me.uid;
                        expected = r % 8 == 3 ? 2 : 1;
                        break;
                }
                const auto answer = client.call(path, body, me.token);
                if (statusOf(answer) != expected && errors++ == 0) {
                    std::lock_guard lock(firstMutex);
                    first = path + " " + body + " -> status " + std::to_string(statusOf(answer));
                }
            }
        });
    while (ready < kClients) std::this_thread::sleep_for(1ms);
    go = true;
    go.notify_all();
    for (auto& t : clients) t.join();
    EXPECT_EQ(errors, 0) << "first: " << first << logs();

    // Three toggles each: every user's game is marked, whichever instance took each toggle.
    Client check = direct(instances_[1]);
    int wrong = 0;
    for (const auto& a : accounts)
        if (marked(check, a, 0) != true) ++wrong;
    EXPECT_EQ(wrong, 0);

    // Round robin: each instance took a fair share.
    const auto sessions = sessionsPerServer(
        askHaproxy(dir_.path() + "/run/haproxy.sock", "show stat\n"), "instances");
    ASSERT_EQ(sessions.size(), 2u);
    const long total = sessions.at("instance1") + sessions.at("instance2");
    EXPECT_GE(total, kClients * kRequests);
    for (const auto& [name, count] : sessions) EXPECT_GT(count * 3, total) << name;
}

// Both instances write the same rows at once: one user's marks, toggled by many clients whom
// HAProxy spreads over both. Each instance batches its writes, so the two meet in PostgreSQL's
// row locks in either order; every toggle must still land exactly once.
TEST_F(ClusterTest, WritesOfBothInstancesOnTheSameRowsAllLandOnce) {
    constexpr int kClients = 40;
    constexpr int kToggles = 15;
    constexpr int kGames = 3;  // the collection's
    Client setup = through();
    const auto shared = setup.signInAs(appid_, secret_, "shared");
    ASSERT_TRUE(shared);

    std::atomic<int> toggles[kGames] = {};
    std::atomic<int> refused{0};
    std::mutex firstMutex;
    std::string first;
    std::vector<std::thread> clients;
    for (int c = 0; c < kClients; ++c)
        clients.emplace_back([&, c] {
            Client client = through();
            for (int t = 0; t < kToggles; ++t) {
                const int game = (c + t) % kGames;
                const auto answer =
                    client.call("/api/operMyLabel",
                                "cblIndex=" + collection_ +
                                    "&cbrIndex=" + std::to_string(game + 1) + "&uid=" + shared->uid,
                                shared->token);
                const int status = statusOf(answer);
                if (status == 1 || status == 2) {
                    ++toggles[game];
                } else if (refused++ == 0) {
                    std::lock_guard lock(firstMutex);
                    first = "status " + std::to_string(status);
                }
            }
        });
    for (auto& t : clients) t.join();
    EXPECT_EQ(refused, 0) << "first: " << first << logs();
    // An odd number of acknowledged toggles leaves a game marked: none lost, none twice.
    Client check = direct(instances_[0]);
    for (int g = 0; g < kGames; ++g)
        EXPECT_EQ(marked(check, *shared, g), toggles[g] % 2 == 1)
            << "game " << g << " toggled " << toggles[g] << " times";
}

TEST_F(ClusterTest, AnInstanceKilledUnderLoadLosesNoAcknowledgedWrite) {
    constexpr int kClients = 16;
    const auto killAfter = 1500ms;
    const auto runFor = 5s;
    // How long HAProxy may take to stop sending to the dead instance: requests open on it
    // fail, and so may a reused connection to it; after this, none may.
    const auto settle = 2500ms;

    struct Acknowledged {
        Account account;
        bool marked = false;  // the mark on game 1 was acknowledged as set
    };
    std::mutex ackMutex;
    std::vector<Acknowledged> acknowledged;
    std::atomic<int> failedBefore{0}, failedLate{0}, servedAfter{0};
    std::atomic<bool> stop{false};
    std::atomic<std::int64_t> killedAt{0};
    const auto start = Clock::now();
    const auto sinceStart = [&] {
        return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
    };
    // A failure counts as late when its request began after the kill had settled.
    const auto fail = [&](std::int64_t began) {
        const auto k = killedAt.load();
        (k > 0 && began > k + settle.count() ? failedLate : failedBefore)++;
    };
    const auto served = [&](std::int64_t began) {
        const auto k = killedAt.load();
        if (k > 0 && began > k) ++servedAfter;
    };

    std::vector<std::thread> clients;
    for (int c = 0; c < kClients; ++c)
        clients.emplace_back([&, c] {
            for (int n = 0; !stop; ++n) {
                Client client = through();
                auto began = sinceStart();
                const auto account = client.signInAs(
                    appid_, secret_, "k" + std::to_string(c) + "x" + std::to_string(n));
                if (!account) {
                    fail(began);
                    continue;
                }
                served(began);
                {
                    std::lock_guard lock(ackMutex);
                    acknowledged.push_back({*account, false});
                }
                const std::size_t mine = [&] {
                    std::lock_guard lock(ackMutex);
                    return acknowledged.size() - 1;
                }();
                began = sinceStart();
                const auto mark = client.call(
                    "/api/operMyLabel",
                    "cblIndex=" + collection_ + "&cbrIndex=1&uid=" + account->uid, account->token);
                if (statusOf(mark) == 2) {
                    served(began);
                    std::lock_guard lock(ackMutex);
                    acknowledged[mine].marked = true;
                } else {
                    fail(began);
                }
            }
        });

    std::this_thread::sleep_until(start + killAfter);
    ASSERT_EQ(::kill(instances_[0].pid, SIGKILL), 0);
    killedAt = sinceStart();
    std::this_thread::sleep_until(start + runFor);
    stop = true;
    for (auto& t : clients) t.join();

    EXPECT_EQ(failedLate, 0) << "requests begun " << settle.count()
                             << " ms after the kill still failed" << logs();
    EXPECT_GT(servedAfter, kClients) << "the surviving instance served too little";
    // Every sign-in and mark any instance acknowledged is there on the survivor.
    Client survivor = direct(instances_[1]);
    int lostUsers = 0, lostMarks = 0, marks = 0;
    for (const auto& a : acknowledged) {
        if (statusOf(survivor.call("/api/getUserInfo", "uid=" + a.account.uid, a.account.token)) !=
            1)
            ++lostUsers;
        if (!a.marked) continue;
        ++marks;
        if (marked(survivor, a.account, 0) != true) ++lostMarks;
    }
    EXPECT_GT(marks, kClients);
    EXPECT_EQ(lostUsers, 0) << "of " << acknowledged.size() << " sign-ins";
    EXPECT_EQ(lostMarks, 0) << "of " << marks << " marks";
    RecordProperty("failed_around_the_kill", failedBefore.load());
}

}  // namespace
}  // namespace server::testing
