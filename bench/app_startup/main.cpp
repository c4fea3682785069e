// app_startup [--runs N]: how long the app takes to show its first frame, and to sign in from
// the tap on the login button to the main menu, against a local tavlon-server (started here
// on free ports, with an empty library). Each run is a fresh app (a window on SDL's dummy
// video driver, drawing every frame) on a fresh settings store; the figures are the median, the
// fastest and the slowest of the runs.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/Subprocess.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using tavlon_test::Subprocess;

struct Series {
    const char* name;
    std::vector<double> ms;
    void print() const {
        if (ms.empty()) {
            std::printf("%-44s no figures\n", name);
            return;
        }
        std::vector<double> sorted = ms;
        std::sort(sorted.begin(), sorted.end());
        std::printf("%-44s median %7.1f ms  (fastest %.1f, slowest %.1f, %zu runs)\n", name,
                    sorted[sorted.size() / 2], sorted.front(), sorted.back(), sorted.size());
    }
};

// The number just after `before` in the report, or -1.
double numberAfter(const std::string& report, const std::string& before) {
    const auto at = report.find(before);
    return at == std::string::npos ? -1 : std::atof(report.c_str() + at + before.size());
}

// The time of a line's figure in the driver's report: "ok 4: tap tag 1 (12 ms)".
double lineMs(const std::string& report, const std::string& command) {
    return numberAfter(report, ": " + command + " (");
}

double firstFrameMs(const std::string& report) {
    return numberAfter(report, "first frame after ");
}

void write(const fs::path& file, const std::string& text) {
    std::ofstream(file) << text;
}

}  // namespace

int main(int argc, char** argv) {
    int runs = 10;
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--runs" && i + 1 < argc)
            runs = std::max(1, std::atoi(argv[++i]));
    }
    // A window on SDL's dummy driver: frames are drawn as on a desktop, and nothing shows.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::string pattern = (fs::temp_directory_path() / "tavlon-startup-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) return 1;
    const fs::path dir = pattern;

    Subprocess server({TAVLON_SERVER_EXE, "--data-dir", (dir / "server").string(), "--db",
                       (dir / "server" / "tavlon.db").string(), "--seed", "/nonexistent", "--port",
                       "0", "--signin-port", "0"});
    const std::string game =
        server.waitForLine("game server listening on http://127.0.0.1:", std::chrono::seconds(30));
    const std::string signIn = server.waitForLine("sign-in service listening on https://127.0.0.1:",
                                                  std::chrono::seconds(10));
    if (game.empty() || signIn.empty()) {
        std::fprintf(stderr, "app_startup: the server did not start:\n%s", server.output().c_str());
        return 1;
    }
    std::ifstream signInConf(dir / "server" / "signin.conf");
    std::ofstream(dir / "net.conf")
        << "server_url = http://127.0.0.1:" << game.substr(game.rfind(':') + 1) << "\n"
        << "wx_host = https://127.0.0.1:" << signIn.substr(signIn.rfind(':') + 1) << "\n"
        << "ca_file = " << (dir / "server" / "signin-cert.pem").string() << "\n"
        << signInConf.rdbuf();
    write(dir / "first.script",
          "scene LoginScene\ntap tag 6\ntap tag 8\ntap tag 1\nscene MainMenu\n");
    write(dir / "again.script", "scene SplashScene\nscene MainMenu\n");

    Series toFrame{"start to first frame (in the app)", {}};
    Series toFrameOutside{"start to first frame (from exec)", {}};
    Series signInTap{"WeChat sign-in, tap to main menu", {}};
    Series refresh{"stored sign-in, launch to main menu", {}};
    for (int run = 0; run < runs; ++run) {
        const fs::path data = dir / ("app" + std::to_string(run));
        for (const char* script : {"first.script", "again.script"}) {
            const auto started = Clock::now();
            Subprocess app({TAVLON_APP_EXE, "--timings", "--data-dir", data.string(), "--config",
                            (dir / "net.conf").string(), "--script", (dir / script).string()});
            const bool framed = app.waitForOutput("first frame after", std::chrono::seconds(30));
            const double outside =
                std::chrono::duration<double, std::milli>(Clock::now() - started).count();
            const int status = app.finish(std::chrono::seconds(60));
            const std::string& report = app.output();
            if (status != 0 || !framed) {
                std::fprintf(stderr, "app_startup: run %d of %s failed:\n%s", run, script,
                             report.c_str());
                continue;
            }
            if (std::string(script) == "first.script") {
                toFrame.ms.push_back(firstFrameMs(report));
                toFrameOutside.ms.push_back(outside);
                signInTap.ms.push_back(lineMs(report, "tap tag 1") +
                                       lineMs(report, "scene MainMenu"));
            } else {
                refresh.ms.push_back(lineMs(report, "scene MainMenu"));
            }
        }
    }
    server.stop();
    std::error_code ignored;
    fs::remove_all(dir, ignored);

    toFrame.print();
    toFrameOutside.print();
    signInTap.print();
    refresh.print();
    return 0;
}
