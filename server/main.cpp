// tavlon-server: the local game server and the development sign-in service.
#include <httplib.h>
#include <signal.h>

#include <chrono>

#include <cstdio>
#include <filesystem>
#include <thread>

#include "server/Certificate.h"
#include "server/GameServer.h"
#include "server/Listen.h"
#include "server/Log.h"
#include "server/Options.h"
#include "server/RemoteVerifier.h"
#include "server/SeedImport.h"
#include "server/SignInService.h"
#include "server/SignInSettings.h"
#include "server/Storage.h"

namespace {

using server::logLine;

int runImport(const server::Options& o) {
    logLine("importing " + o.seed + " into " + o.db);
    const auto report = server::importSeed(o.db, {o.seed, o.limit});
    if (!report) {
        logLine("import failed: " + report.error());
        return 1;
    }
    for (const auto& w : report->warnings) logLine("import: " + w);
    char line[200];
    std::snprintf(line, sizeof line,
                  "imported %d games and positions (%d refused), %d endgame levels "
                  "(%d collections already present) in %.1f s",
                  report->games, report->refused, report->endgameLevels,
                  report->endgameCollectionsSkipped, report->seconds);
    logLine(line);
    return 0;
}

struct Listener {
    httplib::Server& http;
    std::thread thread;
};

bool bindAndListen(httplib::Server& http, const std::string& host, int port, const char* what,
                   const char* scheme, std::vector<Listener>& listeners) {
    const int bound = server::bindWide(http, host, port);
    if (bound < 0) {
        logLine(std::string("cannot listen on ") + host + ":" + std::to_string(port));
        return false;
    }
    logLine(std::string(what) + " listening on " + scheme + "://" + host + ":" +
            std::to_string(bound));
    listeners.push_back({http, std::thread([&http] { http.listen_after_bind(); })});
    // A stop that comes before the accept loop runs would be lost and leave the server up for
    // good (a SIGTERM taken during the first-start import arrives at exactly that moment).
    for (int waited = 0; !http.is_running() && waited < 5000; ++waited)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return true;
}

int serve(const server::Options& o) {
    std::string error;
    server::TokenPolicy policy;
    policy.lifetimeSeconds = o.tokenDays * 24 * 3600;
    auto storage = server::Storage::open(o.db, error, policy);
    if (!storage) {
        logLine(error);
        return 1;
    }
    if (storage->libraryEmpty()) {
        if (std::filesystem::exists(o.seed + "/games"))
            runImport(o);
        else
            logLine("no reference data at '" + o.seed + "': the library stays empty");
    }

    std::optional<server::SignInService> signIn;
    httplib::Server api;
    std::unique_ptr<httplib::SSLServer> https;
    if (o.signInPort >= 0) {
        const std::string cert = o.dataDir + "/signin-cert.pem";
        const std::string key = o.dataDir + "/signin-key.pem";
        const std::string settingsPath = o.dataDir + "/signin.conf";
        auto settings = server::loadSignInSettings(settingsPath);
        if (!settings || !server::ensureCertificate(cert, key, error)) {
            logLine(settings ? error : settings.error());
            return 1;
        }
        signIn.emplace(settings.value());
        https = std::make_unique<httplib::SSLServer>(cert.c_str(), key.c_str());
        if (!https->is_valid()) {
            logLine("cannot load " + cert);
            return 1;
        }
        signIn->mount(*https);
        logLine("sign-in service: AppID " + settings->appId + ", secret in " + settingsPath +
                ", certificate " + cert);
    }
    // Without the sign-in service nothing can confirm a WeChat access token.
    struct Nobody : server::AccessTokenVerifier {
        bool confirms(const std::string&, const std::string&) const override { return false; }
    } nobody;
    const server::RemoteVerifier remote(o.verifyUrl, o.verifyCa);
    const server::AccessTokenVerifier& verifier =
        !o.verifyUrl.empty() ? static_cast<const server::AccessTokenVerifier&>(remote)
        : signIn             ? static_cast<const server::AccessTokenVerifier&>(*signIn)
                             : nobody;
    if (!o.verifyUrl.empty()) logLine("access tokens confirmed by " + o.verifyUrl);
    server::GameServer game(*storage, verifier);
    game.mount(api, o.maxBody, o.logRequests);
    const int threads = o.threads;
    api.new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
    api.set_keep_alive_max_count(100);
    api.set_read_timeout(10);

    std::vector<Listener> listeners;
    if (!bindAndListen(api, o.host, o.port, "game server", "http", listeners)) return 1;
    if (https &&
        !bindAndListen(*https, o.host, o.signInPort, "sign-in service", "https", listeners)) {
        api.stop();
        listeners.front().thread.join();
        return 1;
    }

    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    int received = 0;
    sigwait(&stopSignals, &received);
    logLine(std::string("stopping on ") + (received == SIGTERM ? "SIGTERM" : "SIGINT"));
    for (auto& l : listeners) l.http.stop();
    for (auto& l : listeners) l.thread.join();
    logLine("stopped");
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const auto options = server::parseOptions(argc, argv);
    if (!options) {
        std::fprintf(stderr, "tavlon-server: %s\n%s", options.error().c_str(), server::usage());
        return 2;
    }
    if (options->help) {
        std::fputs(server::usage(), stdout);
        return 0;
    }
    // Stop signals are taken by sigwait in main only; every thread made later inherits the
    // mask, so no request thread is interrupted mid-write.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    std::error_code ec;
    std::filesystem::create_directories(options->dataDir, ec);
    if (const auto dbDir = std::filesystem::path(options->db).parent_path(); !dbDir.empty())
        std::filesystem::create_directories(dbDir, ec);
    return options->importOnly ? runImport(options.value()) : serve(options.value());
}
