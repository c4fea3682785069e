#pragma once

#include <gtest/gtest.h>
#include <httplib.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>
#include <rapidjson/document.h>

#include <unistd.h>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Backends.h"
#include "server/Certificate.h"
#include "server/GameServer.h"
#include "server/HttpServer.h"
#include "server/LibraryWriter.h"
#include "server/RecordWriter.h"
#include "server/SignInService.h"
#include "server/Storage.h"

namespace server::testing {

inline constexpr const char* kAppId = "wx0123456789abcdef";
inline constexpr const char* kSecret = "0123456789abcdef0123456789abcdef";

// A scratch folder removed at the end of the test.
// What a client's check of the host it asked for says of the certificate in `path`.
inline bool certificateNames(const std::string& path, const std::string& name) {
    FILE* file = std::fopen(path.c_str(), "r");
    if (file == nullptr) return false;
    X509* cert = PEM_read_X509(file, nullptr, nullptr, nullptr);
    std::fclose(file);
    if (cert == nullptr) return false;
    const bool ip = name.find_first_not_of("0123456789.") == std::string::npos ||
                    name.find(':') != std::string::npos;
    const bool named = ip ? X509_check_ip_asc(cert, name.c_str(), 0) == 1
                          : X509_check_host(cert, name.data(), name.size(), 0, nullptr) == 1;
    X509_free(cert);
    return named;
}

class TempDir {
  public:
    TempDir() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "tavlon-server-XXXXXX").string();
        path_ = mkdtemp(pattern.data()) ? pattern : std::string();
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    const std::string& path() const { return path_; }

  private:
    std::string path_;
};

// Form encoding of a value: letters, digits and "-_.~" stay, every other byte is escaped.
inline std::string encode(const std::string& value) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : value) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            out.push_back(static_cast<char>(c));
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

inline rapidjson::Document parse(const std::string& body) {
    rapidjson::Document d;
    d.Parse(body.c_str());
    return d;
}

inline int statusOf(const rapidjson::Document& d) {
    return d.IsObject() && d.HasMember("status") && d["status"].IsInt() ? d["status"].GetInt()
                                                                        : -999;
}

// A small library: category 1 with two folders, category 4 without folders, five games and
// one endgame collection of three levels. Built from real move text through the record
// writer, so it needs no reference data.
inline void seedSmallLibrary(const std::string& dbPath) {
    LibraryWriter w(dbPath);
    ASSERT_TRUE(w.begin()) << w.error();
    ASSERT_TRUE(w.category(1, "赛事对局", true));
    ASSERT_TRUE(w.category(4, "实战残局", false));
    const auto f1 = w.folder(1, "全国赛", 0, true, "2013年");
    const auto f2 = w.folder(1, "杯赛", 1, false, "");
    ASSERT_TRUE(f1 && f2);
    const auto c1 = w.collection(1, *f1, "2013年全国个人赛", 0);  // games 0..2
    const auto c2 = w.collection(1, *f2, "五羊杯", 0);            // game 3
    const auto c3 = w.collection(4, 0, "实战残局 第1集", 0);      // game 4
    ASSERT_TRUE(c1 && c2 && c3);
    const char* lines[] = {"h2e2 h9g7 h0g2", "b2e2 b9c7", "h2e2 h7e7 h0g2 h9g7", "c3c4 g6g5 b0c2",
                           "h2e2"};
    for (int i = 0; i < 5; ++i) {
        RecordHeader h{"红方" + std::to_string(i) + " 先胜 黑方",
                       "赛事 " + std::to_string(i),
                       "A00",
                       "红方",
                       "黑方",
                       1};
        std::vector<std::string_view> moves;
        std::string_view rest = lines[i];
        while (!rest.empty()) {
            moves.push_back(rest.substr(0, 4));
            rest = rest.size() > 5 ? rest.substr(5) : std::string_view();
        }
        const auto built = buildRecord(h, board::Position{board::startGrid(), board::kRed}, moves);
        ASSERT_TRUE(built) << built.error();
        const auto id =
            w.game("g" + std::to_string(i), h.event, h.title, built->plies, built->json);
        ASSERT_TRUE(id);
        ASSERT_TRUE(w.addToCollection(i < 3 ? *c1 : i == 3 ? *c2 : *c3, *id));
    }
    ASSERT_TRUE(w.endgameCollection(1, "适情雅趣"));
    for (int level = 1; level <= 3; ++level)
        ASSERT_TRUE(w.endgameLevel(1, level, "第" + std::to_string(level) + "局",
                                   "4k4/9/9/9/9/9/9/9/4P4/3K5 w - - 0 1", level == 3 ? 2 : 1,
                                   "e" + std::to_string(level)));
    ASSERT_TRUE(w.commit());
}

// The game server and the sign-in service on free loopback ports, with a clock the test
// moves by hand. Transport limits are those of the real server unless a test narrows them.
// The database is a SQLite file unless a suite runs on every back end (EndpointFixture).
class ServerFixture : public ::testing::Test {
  protected:
    virtual Backend backend() const { return Backend::Sqlite; }

    void SetUp() override {
        ASSERT_FALSE(dir_.path().empty());
        dbPath_ = dir_.path() + "/t.db";
        if (backend() == Backend::Postgres) {
            std::string why;
            bool installed = false;
            dbPath_ = SharedCluster::freshDatabase(why, installed);
            if (!installed) GTEST_SKIP() << why;
            ASSERT_FALSE(dbPath_.empty()) << "no PostgreSQL database for the test: " << why;
        }
        if (seedLibrary()) {
            seedSmallLibrary(dbPath_);
            if (HasFatalFailure()) return;
        }
        std::string error;
        StorageSettings settings;
        settings.tokens = policy_;
        settings.studyWriteInterval = std::chrono::hours(1);  // tests write study time themselves
        settings.log = [this](std::string_view line) {
            std::lock_guard lock(logMutex_);
            log_.emplace_back(line);
        };
        storage_ = Storage::open(dbPath_, error, settings);
        ASSERT_TRUE(storage_) << error;
        const Clock clock = [this] { return now_.load(); };

        cert_ = dir_.path() + "/cert.pem";
        const std::string key = dir_.path() + "/key.pem";
        ASSERT_TRUE(ensureCertificate(cert_, key, {}, error)) << error;
        https_ = std::make_unique<HttpServer>(signInLimits(), 2);
        ASSERT_TRUE(https_->useTls(cert_, key, error)) << error;
        httpsPort_ = https_->bind("127.0.0.1", 0, error);
        ASSERT_GT(httpsPort_, 0) << error;
        signIn_ = std::make_unique<SignInService>(
            SignInConfig{kAppId, kSecret, "https://localhost:" + std::to_string(httpsPort_)},
            *storage_, clock);
        signIn_->mount(*https_);

        api_ = std::make_unique<HttpServer>(apiLimits(), 4);
        game_ = std::make_unique<GameServer>(*storage_, verifier(), clock);
        game_->mount(*api_, logRequests());
        apiPort_ = api_->bind("127.0.0.1", 0, error);
        ASSERT_GT(apiPort_, 0) << error;
        api_->start();
        https_->start();
    }

    void TearDown() override {
        if (api_) api_->stop();
        if (https_) https_->stop();
    }

    virtual bool seedLibrary() const { return true; }
    virtual bool logRequests() const { return false; }
    virtual HttpLimits apiLimits() const {
        HttpLimits limits;
        limits.maxBodyBytes = kMaxBody;
        return limits;
    }
    virtual HttpLimits signInLimits() const {
        HttpLimits limits;
        limits.maxBodyBytes = 16 * 1024;
        return limits;
    }
    // Whom the game server asks to confirm access tokens: the sign-in service here.
    virtual const AccessTokenVerifier& verifier() const { return *signIn_; }
    static constexpr std::size_t kMaxBody = 64 * 1024;

    std::vector<std::string> logLines() {
        std::lock_guard lock(logMutex_);
        return log_;
    }

    // POST to the game server; the body of the answer (empty when the transfer failed).
    httplib::Result post(const std::string& path, const std::string& body,
                         const std::string& token = "", bool withHeader = true) {
        httplib::Client client("127.0.0.1", apiPort_);
        httplib::Headers headers;
        if (withHeader) headers.emplace("Authorization", token);
        return client.Post(path.c_str(), headers, body, "application/x-www-form-urlencoded");
    }
    rapidjson::Document call(const std::string& path, const std::string& body,
                             const std::string& token = "") {
        const auto res = post(path, body, token);
        return parse(res ? res->body : std::string());
    }

    // GET on the sign-in service, verifying its certificate.
    rapidjson::Document wechat(const std::string& pathAndQuery) {
        httplib::SSLClient client("localhost", httpsPort_);
        client.set_ca_cert_path(cert_.c_str());
        client.enable_server_certificate_verification(true);
        const auto res = client.Get(pathAndQuery.c_str());
        return parse(res ? res->body : std::string());
    }

    struct Session {
        std::int64_t uid = 0;
        std::string openid;
        std::string token;
        std::string accessToken;
    };

    // The whole WeChat flow for a nickname: code, access token, then /api/getWXToken.
    Session signInAs(const std::string& nickname) {
        Session s;
        const auto code =
            wechat("/dev/authorize?appid=" + std::string(kAppId) + "&nickname=" + encode(nickname));
        if (!code.HasMember("code")) return s;
        const auto access =
            wechat(std::string("/sns/oauth2/access_token?appid=") + kAppId + "&secret=" + kSecret +
                   "&code=" + code["code"].GetString() + "&grant_type=authorization_code");
        if (!access.HasMember("access_token")) return s;
        s.accessToken = access["access_token"].GetString();
        s.openid = access["openid"].GetString();
        const auto answer =
            call("/api/getWXToken", "openid=" + s.openid + "&uname=" + encode(nickname) +
                                        "&headimg=&access_token=" + s.accessToken);
        if (statusOf(answer) != 1) return s;
        s.uid = answer["user"]["id"].GetInt64();
        s.token = answer["user"]["token"].GetString();
        return s;
    }

    TempDir dir_;
    std::string dbPath_;
    std::string cert_;
    TokenPolicy policy_{};
    std::atomic<std::int64_t> now_{1'800'000'000};
    std::mutex logMutex_;
    std::vector<std::string> log_;
    std::unique_ptr<Storage> storage_;
    std::unique_ptr<SignInService> signIn_;
    std::unique_ptr<GameServer> game_;
    // Servers last: stopped and gone before what their handlers use.
    std::unique_ptr<HttpServer> api_;
    std::unique_ptr<HttpServer> https_;
    int apiPort_ = 0;
    int httpsPort_ = 0;
};

// A test of the storage on every back end: `location()` is a fresh SQLite file or a fresh
// database of the shared PostgreSQL cluster. TAVLON_ON_EVERY_BACKEND(Suite) once per suite.
class BackendTest : public ::testing::TestWithParam<Backend> {
  protected:
    void SetUp() override {
        ASSERT_FALSE(dir_.path().empty());
        location_ = dir_.path() + "/t.db";
        if (GetParam() != Backend::Postgres) return;
        std::string why;
        bool installed = false;
        location_ = SharedCluster::freshDatabase(why, installed);
        if (!installed) GTEST_SKIP() << why;
        ASSERT_FALSE(location_.empty()) << "no PostgreSQL database for the test: " << why;
    }
    const std::string& location() const { return location_; }
    const TempDir& dir() const { return dir_; }

  private:
    TempDir dir_;
    std::string location_;
};

// A suite of endpoint cases that runs on every back end: TEST_P, and
// TAVLON_ON_EVERY_BACKEND(Suite) once per suite. `dbPath_` is then a file or a URL.
class EndpointFixture : public ServerFixture, public ::testing::WithParamInterface<Backend> {
  protected:
    Backend backend() const override { return GetParam(); }
};

}  // namespace server::testing
