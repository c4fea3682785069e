// tavlon: the app. A window on a desktop; without one (--headless) the scripted driver runs
// it, or it runs until stopped.
#include <pwd.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>

#include "app/AppShell.h"
#include "app/driver/Driver.h"
#include "app/driver/Script.h"
#include "app/program/ProgramOptions.h"
#include "app/program/SceneRegistry.h"
#include "host/DesktopHost.h"
#include "net/NetConfig.h"
#include "platform/audio/SoundPlayer.h"
#include "platform/core/Clipboard.h"
#include "platform/core/Director.h"
#include "platform/core/FileStore.h"
#include "platform/core/Log.h"
#include "platform/http/HttpClient.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// One variable that is set and not empty is enough. This looks at the environment only, so
// creating the director can still fail afterwards.
bool hasDisplay() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && *value != '\0') return true;
    }
    return false;
}

// The generated pictures beside the program: <build>/bin/tavlon and <build>/assets.
std::string defaultAssets(const char* argv0) {
    std::error_code ec;
    // The link names the running binary even when the shell found it through PATH, where argv[0]
    // may be a bare word. For /b/bin/tavlon, two parent steps give /b, and the result is
    // /b/assets.
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) exe = fs::absolute(argv0, ec);
    return (exe.parent_path().parent_path() / "assets").string();
}

// Tries the account record, then USER, then a fixed name, so the result is never empty.
std::string loginName() {
    if (const passwd* pw = getpwuid(getuid()); pw != nullptr && pw->pw_name && *pw->pw_name)
        return pw->pw_name;
    const char* user = std::getenv("USER");
    return user != nullptr && *user != '\0' ? user : "棋友";
}

std::optional<std::string> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    // An empty file puts the stream in a failed state, but str() still returns "", so only a file
    // that cannot be opened gives nullopt.
    text << in.rdbuf();
    return text.str();
}

// Returns the code it was given, so main can report and leave in one statement. Code 2 stands for
// bad arguments, script, configuration or display setup, and 1 for a director that could not be
// created.
int fail(const std::string& why, int code) {
    std::fprintf(stderr, "tavlon: %s\n", why.c_str());
    return code;
}

}  // namespace

int main(int argc, char** argv) {
    // Taken before anything else, so the first-frame time also covers parsing, configuration and
    // opening the window.
    const auto started = Clock::now();
    const auto parsed = app::parseProgramOptions(std::vector<std::string>(argv + 1, argv + argc));
    if (!parsed) {
        std::fprintf(stderr, "tavlon: %s\n%s", parsed.error().c_str(), app::programUsage());
        return 2;
    }
    const app::ProgramOptions& options = parsed.value();
    if (options.help) {
        std::fputs(app::programUsage(), stdout);
        return 0;
    }
    if (options.headless) {
        // The last argument 0 keeps a driver the caller has already set. Both variables must be in
        // place before SDL starts, so this comes ahead of the director and the sound player.
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
    } else if (!hasDisplay()) {
        return fail(
            "there is no display to open a window on (DISPLAY is not set). Run it "
            "with --headless --script FILE, or under xvfb-run -a.",
            2);
    }

    std::vector<app::driver::ScriptLine> script;
    if (!options.script.empty()) {
        // The script is read and split before a window or store exists, so an unclosed quote ends
        // the run with nothing opened.
        const auto text = readFile(options.script);
        if (!text) return fail("cannot read the script " + options.script, 2);
        auto lines = app::driver::parseScript(*text);
        if (!lines) return fail(options.script + ": " + lines.error(), 2);
        script = std::move(lines.value());
    }

    auto config = net::loadNetConfig(options.config, net::processEnvironment());
    if (!config) return fail(config.error(), 2);
    platform::HttpClient::setDefaultOptions(net::httpClientOptions(config.value()));

    const fs::path settings = options.dataDir.empty() ? platform::defaultSettingsFile()
                                                      : fs::path(options.dataDir) / "settings.json";
    std::error_code ec;
    // On a first launch the folder may not exist yet. An existing folder is no error, and the
    // error_code form reports a failure without throwing.
    fs::create_directories(settings.parent_path(), ec);
    platform::FileStore store(settings);

    platform::DirectorOptions view;
    view.title = "Tavlon";
    view.frameWidth = options.width;
    view.frameHeight = options.height;
    view.hiddenWindow = options.headless;
    view.resizable = true;
    // The store has to be made before the director, because this value comes from the store and is
    // part of the director's creation options.
    view.gl = app::AppShell::beforeView(store);
    std::string error;
    auto director = platform::Director::create(view, &error);
    if (!director) return fail(error, 1);
    // Nobody looks at a headless run's frames; its screenshots still draw.
    if (options.headless) director->setRendering(false);

    const std::string assets = options.assets.empty() ? defaultAssets(argv[0]) : options.assets;
    // The plist folder stands for the whole picture set. Its absence only brings a warning, and
    // the run goes on.
    if (!fs::exists(fs::path(assets) / "plist")) {
        std::fprintf(stderr,
                     "tavlon: no pictures in %s (build the assets target, or pass "
                     "--assets DIR); the scenes will be empty\n",
                     assets.c_str());
    }
    platform::SoundPlayer sound(assets);

    // A reference into config, which lives until main returns and so outlasts the host and the
    // shell.
    const net::NetConfig& net = config.value();
    host::DesktopHostConfig desktop;
    desktop.hostActivityClass = net.hostActivityClass;
    desktop.signInBaseUrl = net.weChatHost;
    desktop.appId = net.appId;
    desktop.nickname = net.nickname.empty() ? loginName() : net.nickname;
    desktop.caFile = net.caFile;
    desktop.ratePageUrl = net.ratePage.empty() ? net.sharePage : net.ratePage;
    desktop.onExit = [&director] { director->end(); };
    desktop.copyToClipboard = [](std::string_view text) { platform::setClipboardText(text); };
    // The host tells the user through the app's screen; the app is made after the host.
    app::AppContext* context = nullptr;
    // Captures the variable, not its present null value, so the pointer set once the shell exists
    // is seen here. Messages that come before that, or after it is cleared again, are dropped.
    desktop.notify = [&context](std::string_view message) {
        if (context != nullptr) context->showMessage(std::string(message));
    };
    // Nobody would see a browser open for a run without a window.
    if (options.headless)
        desktop.openUrl = [](std::string_view url) {
            // A string_view need not end in a zero byte, so the length is passed along with the
            // data.
            std::fprintf(stderr, "[host] open page: %.*s\n", static_cast<int>(url.size()),
                         url.data());
        };
    host::DesktopHost host(std::move(desktop));

    platform::logDebug("main", "tavlon: the desktop entry point makes the app shell");
    int status = 0;
    {
        app::AppShell shell({*director, store, net, sound, host}, assets, &app::registerAllScenes);
        context = &shell.context();
        if (options.timings) {
            // Reported once the first frame has been drawn: the hook runs as the second begins.
            director->addFrameHook([&director, started, reported = false]() mutable {
                // frameCount() is still 0 when the hook runs for the first frame. The flag lives
                // in the lambda, which is why it is mutable, and makes later frames return at
                // once.
                if (reported || director->frameCount() == 0) return;
                reported = true;
                const auto ms =
                    std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started)
                        .count();
                std::fprintf(stderr, "tavlon: first frame after %lld ms\n",
                             static_cast<long long>(ms));
            });
        }
        shell.applicationDidFinishLaunching();
        // Tests the option, not the parsed lines: a script of comments alone still goes to the
        // driver with an empty list and does not fall into the open-ended director->run().
        if (!options.script.empty()) {
            app::driver::Driver driver(shell.context(), std::cout,
                                       {options.shots, options.timings, &std::cin});
            status = driver.run(script);
        } else {
            status = director->run();
        }
        // No answer may arrive for a scene that is going away.
        platform::HttpClient::destroyInstance();
        // Cleared while the shell is still alive, so a message sent during its teardown cannot
        // reach a context that is being destroyed.
        context = nullptr;
    }
    return status;
}
