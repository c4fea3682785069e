#pragma once

// Test support for journeys: the app as a person uses it, driven by a script against a real
// tavlon-server. Each test gets a scratch folder with its own server (on free ports, on a copy
// of the seed library imported once per test run), the app's network settings file for it,
// and an empty settings store. A journey is a script in tests/app/journeys (or beside the
// test) and one line: TEST_F(AppJourney, Name) { EXPECT_TRUE(launch("name.script")); }.
//
// Build definitions the test target gets (tavlon_journey_tests in tests/app/CMakeLists.txt):
// TAVLON_APP_EXE, TAVLON_SERVER_EXE, TAVLON_JOURNEY_DB, TAVLON_SOURCE_DIR.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/core/FileStore.h"
#include "tests/support/Subprocess.h"

namespace tavlon_test {

// What one run of the app came to.
struct Launch {
    int status = -1;     // the program's exit status: 0 when every script line passed
    std::string output;  // the driver's report and the app's log
    explicit operator bool() const { return status == 0; }
};

inline std::ostream& operator<<(std::ostream& out, const Launch& launch) {
    return out << "exit status " << launch.status << "\n" << launch.output;
}

class AppJourney : public ::testing::Test {
  protected:
    static constexpr auto kLaunchLimit = std::chrono::seconds(240);

    void SetUp() override {
        namespace fs = std::filesystem;
        std::string pattern = (fs::temp_directory_path() / "tavlon-journey-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        fs::create_directories(dir_ / "server");
        fs::create_directories(dir_ / "app");
        seedServer();
    }

    void TearDown() override {
        server_.reset();
        // TAVLON_JOURNEY_SHOTS=<folder> keeps every test's shots there, to look at them.
        if (const char* keep = std::getenv("TAVLON_JOURNEY_SHOTS"); keep && *keep) {
            const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
            std::error_code ignored;
            const std::filesystem::path to =
                std::filesystem::path(keep) /
                (std::string(test->test_suite_name()) + "." + test->name());
            std::filesystem::create_directories(to, ignored);
            std::filesystem::copy(dir_ / "shots", to,
                                  std::filesystem::copy_options::recursive |
                                      std::filesystem::copy_options::overwrite_existing,
                                  ignored);
        }
        std::error_code ignored;
        if (!HasFailure()) std::filesystem::remove_all(dir_, ignored);
    }

    // What a script's "hook NAME" line has the test do while the app waits ("stop-server" and
    // "start-server" are there for every journey).
    using Hooks = std::map<std::string, std::function<void()>>;

    // Runs the app on a script (a name in tests/app/journeys, or a path) with the settings
    // store and server of this test; the store carries over to the next launch.
    Launch launch(const std::string& script, const std::vector<std::string>& extra = {},
                  Hooks hooks = {}) {
        namespace fs = std::filesystem;
        fs::path file = script;
        if (!fs::exists(file)) file = fs::path(TAVLON_SOURCE_DIR) / "tests/app/journeys" / script;
        std::vector<std::string> argv = {TAVLON_APP_EXE, "--headless",
                                         "--data-dir",   (dir_ / "app").string(),
                                         "--config",     (dir_ / "net.conf").string(),
                                         "--script",     file.string(),
                                         "--shots",      (dir_ / "shots").string()};
        // TAVLON_JOURNEY_SIZE=WxH runs every journey at that window size, to look at its shots.
        if (const char* size = std::getenv("TAVLON_JOURNEY_SIZE"); size && *size)
            argv.insert(argv.end(), {"--size", size});
        argv.insert(argv.end(), extra.begin(), extra.end());
        Subprocess app(argv, kOverrides);
        hooks.try_emplace("stop-server", [this] { stopServer(); });
        hooks.try_emplace("start-server", [this] { startServer(); });
        Launch result;
        result.status = app.finish(kLaunchLimit, [&](const std::string& line) {
            if (!line.starts_with("hook ")) return;
            const auto hook = hooks.find(line.substr(5));
            if (hook == hooks.end()) {
                app.write("no hook of that name in the test\n");
                return;
            }
            hook->second();
            app.write(HasFatalFailure() ? "the hook failed\n" : "ok\n");
        });
        result.output = app.output();
        return result;
    }

    // A script with its ${NAME}s filled in from `values`, written into the scratch folder and
    // run (for scripts that depend on what the library holds).
    using Values = std::map<std::string, std::string>;
    Launch launchWith(const std::filesystem::path& script, const Values& values,
                      const std::vector<std::string>& extra = {}, Hooks hooks = {}) {
        std::ifstream in(script);
        std::stringstream text;
        text << in.rdbuf();
        std::string filled = text.str();
        for (const auto& [key, value] : values) {
            const std::string field = "${" + key + "}";
            for (auto at = filled.find(field); at != std::string::npos; at = filled.find(field))
                filled.replace(at, field.size(), value);
        }
        const std::filesystem::path file = dir_ / script.filename();
        std::ofstream(file) << filled;
        return launch(file.string(), extra, std::move(hooks));
    }

    // Signs in as a first-time user would (notice, tick, WeChat); the next launch then starts
    // signed in, through the splash to the main menu.
    void signIn() {
        const Launch run = launch("sign_in.script");
        ASSERT_TRUE(run) << run;
    }

    // The settings store the app will find (or left behind).
    void preset(const std::string& key, const std::string& value) {
        platform::FileStore(dir_ / "app" / "settings.json").setString(key, value);
    }
    std::string setting(const std::string& key) {
        return platform::FileStore(dir_ / "app" / "settings.json").getString(key);
    }

    // Stops the server; the app's settings keep pointing at it.
    void stopServer() {
        if (server_) serverLog_ += server_->output();
        server_.reset();
    }
    // Starts the server again after stopServer(), on the same ports and database: the
    // library, the users and their sign-ins are as they were.
    void startServer() {
        if (server_) return;
        runServer();
    }
    // What the server logged so far: each request as "POST /api/... <status>".
    std::string serverLog() {
        if (!server_) return serverLog_;
        // A request is logged just after its answer went out.
        return serverLog_ + server_->readUntilQuiet(std::chrono::milliseconds(50));
    }

    // How many requests for `path` ("/api/getCbrInfo") the server has logged so far.
    int requests(const std::string& path) {
        const std::string log = serverLog();
        const std::string line = "POST " + path + " ";
        int count = 0;
        for (auto at = log.find(line); at != std::string::npos; at = log.find(line, at + 1))
            ++count;
        return count;
    }

    const std::filesystem::path& dir() const { return dir_; }

  private:
    // Environment settings that would win over the settings file the test writes.
    inline static const std::vector<std::string> kOverrides = {
        "TAVLON_SERVER_URL", "TAVLON_WX_HOST", "TAVLON_WX_APPID", "TAVLON_WX_SECRET",
        "TAVLON_SHARE_URL",  "TAVLON_CA_FILE", "TAVLON_NICKNAME"};

    void seedServer() {
        namespace fs = std::filesystem;
        // The library imported once per test run; without the reference data it is empty.
        std::error_code ec;
        const fs::path seed = TAVLON_JOURNEY_DB;
        if (fs::exists(seed)) fs::copy_file(seed, dir_ / "server" / "tavlon.db", ec);
        ASSERT_FALSE(ec) << "cannot copy the seed library: " << ec.message();
        runServer();
        if (HasFatalFailure()) return;
        writeNetworkSettings();
    }

    // Starts the server on free ports the first time, on the same ones after that.
    void runServer() {
        namespace fs = std::filesystem;
        const fs::path server = dir_ / "server";
        server_ = std::make_unique<Subprocess>(
            std::vector<std::string>{TAVLON_SERVER_EXE, "--data-dir", server.string(), "--db",
                                     (server / "tavlon.db").string(), "--seed", "/nonexistent",
                                     "--port", gamePort_.empty() ? "0" : gamePort_, "--signin-port",
                                     signInPort_.empty() ? "0" : signInPort_, "--log-requests"});
        const std::string gameLine = server_->waitForLine(
            "game server listening on http://127.0.0.1:", std::chrono::seconds(60));
        const std::string signInLine = server_->waitForLine(
            "sign-in service listening on https://127.0.0.1:", std::chrono::seconds(10));
        ASSERT_FALSE(gameLine.empty() || signInLine.empty()) << server_->output();
        gamePort_ = gameLine.substr(gameLine.rfind(':') + 1);
        signInPort_ = signInLine.substr(signInLine.rfind(':') + 1);
    }

    void writeNetworkSettings() {
        const std::filesystem::path server = dir_ / "server";
        const std::string& game = gamePort_;
        const std::string& signIn = signInPort_;

        // The app's network settings: this server, and the sign-in service's AppID and secret
        // from the file it wrote (which reads as network settings as it stands).
        std::ifstream signInConf(server / "signin.conf");
        std::ofstream conf(dir_ / "net.conf");
        conf << "server_url = http://127.0.0.1:" << game << "\n"
             << "wx_host = https://127.0.0.1:" << signIn << "\n"
             << "ca_file = " << (server / "signin-cert.pem").string() << "\n"
             << "nickname = 棋友甲\n"
             << signInConf.rdbuf();
    }

    std::filesystem::path dir_;
    std::unique_ptr<Subprocess> server_;
    std::string gamePort_;
    std::string signInPort_;
    std::string serverLog_;
};

}  // namespace tavlon_test
