// tavlon-server: the local game server and the development sign-in service.
#include <signal.h>

#include <chrono>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>

#include "server/Certificate.h"
#include "server/Database.h"
#include "server/GameServer.h"
#include "server/HttpServer.h"
#include "server/Log.h"
#include "server/Options.h"
#include "server/Process.h"
#include "server/PublicAddress.h"
#include "server/RemoteVerifier.h"
#include "server/SeedImport.h"
#include "server/SignInService.h"
#include "server/SignInSettings.h"
#include "server/Storage.h"

namespace {

using server::logLine;

// The milliseconds are cut off, not rounded: 0.0129 seconds is logged as 12 ms.
void logOpeningIndex(const server::OpeningIndexReport& r) {
    logLine("opening index: " + std::to_string(r.positions) + " positions, " +
            std::to_string(r.rows) + " moves from " + std::to_string(r.games) + " games in " +
            std::to_string(static_cast<int>(r.seconds * 1000)) + " ms");
}

// A library imported before the explorer (or with another ply limit) gets its index now.
void keepOpeningIndexCurrent(const server::Options& o) {
    {
        // This connection lives in a block of its own, so it is closed before indexOpenings is
        // given the same location.
        server::Database db(o.db);
        // A database that does not open ends the check here without a message, just as an index
        // that is already current does.
        if (!db.ok() || server::openingIndexCurrent(db)) return;
    }
    logLine("indexing the library's openings");
    const auto report = server::indexOpenings(o.db);
    if (report)
        logOpeningIndex(report.value());
    else
        logLine(report.error());
}

// Gives a process exit code, 0 or 1. The import subcommand passes it on, while serve ignores it:
// there a failed import is logged and the server still starts with what the library holds.
int runImport(const server::Options& o) {
    logLine("importing " + o.seed + " into " + server::displayLocation(o.db));
    const auto report = server::importSeed(o.db, {o.seed, o.limit});
    if (!report) {
        logLine("import failed: " + report.error());
        return 1;
    }
    for (const auto& w : report->warnings) logLine("import: " + w);
    char line[200];
    // snprintf never writes past the buffer: a longer text would be cut to 199 characters and the
    // closing zero.
    std::snprintf(line, sizeof line,
                  "imported %d games and positions (%d refused), %d endgame levels "
                  "(%d collections already present) in %.1f s",
                  report->games, report->refused, report->endgameLevels,
                  report->endgameCollectionsSkipped, report->seconds);
    logLine(line);
    logOpeningIndex(report->openings);
    return 0;
}

// The import subcommand takes its turn like a starting server: two imports into one
// PostgreSQL database at once would number a collection's games twice over.
int importAlone(const server::Options& o) {
    // The turn is a local object, so it spans the whole of runImport below and ends when this
    // function returns.
    const server::LibraryTurn turn(o.db, logLine);
    if (!turn.held()) {
        logLine("cannot import: " + turn.error());
        return 1;
    }
    return runImport(o);
}

// Runs the server from opening its storage until a stop signal. Every step that can fail comes
// before the first request is served, and such a failure is logged and gives exit code 1. The
// order matters: storage, then the library under its turn, then the sign-in service, then the game
// server, which may need that service to confirm tokens.
int serve(const server::Options& o) {
    server::raiseFileLimit();
    server::keepFreedMemory();
    std::string error;
    server::StorageSettings storageSettings;
    // Days become seconds: 30 days are 30 * 24 * 3600 = 2592000.
    storageSettings.tokens.lifetimeSeconds = o.tokenDays * 24 * 3600;
    // A reading connection for each request thread, and one for the upkeep.
    storageSettings.connections = static_cast<std::size_t>(o.threads) + 1;
    // Declared ahead of the services that are handed *storage, so it is destroyed after them.
    auto storage = server::Storage::open(o.db, error, storageSettings);
    if (!storage) {
        logLine(error);
        return 1;
    }
    {
        // The block ends the turn before any port is bound. Emptiness is asked only once the turn
        // is held, so another server or import taking turns cannot fill the library between the
        // question and the import.
        const server::LibraryTurn turn(o.db, logLine);
        if (!turn.held()) {
            logLine("cannot prepare the library: " + turn.error());
            return 1;
        }
        if (storage->libraryEmpty()) {
            // Only the folder's presence is tested. Missing reference data is no failure: the
            // server goes on with an empty library.
            if (std::filesystem::exists(o.seed + "/games"))
                runImport(o);
            else
                logLine("no reference data at '" + o.seed + "': the library stays empty");
        } else {
            keepOpeningIndexCurrent(o);
        }
    }

    // The sign-in service is bound first: the head-picture addresses it gives out carry its
    // port, which is known only then (unless clients reach it at another address).
    std::optional<server::SignInService> signIn;
    // Declared after signIn, so it is destroyed first and its mounted handlers go before the
    // service they lead to.
    std::unique_ptr<server::HttpServer> https;
    int signInPort = -1;
    // A negative port leaves the sign-in service out altogether; signIn and https then stay empty,
    // which the code below tests for.
    if (o.signInPort >= 0) {
        const std::string cert = o.dataDir + "/signin-cert.pem";
        const std::string key = o.dataDir + "/signin-key.pem";
        const std::string settingsPath = o.dataDir + "/signin.conf";
        // The lambda is called on the spot, so its lock is dropped as soon as the settings and the
        // certificate are there, and is not held while the server runs.
        auto settings = [&] {
            // Several servers over one database share the folder, and with it one AppID,
            // secret and certificate: the first to start makes them.
            const server::FileLock making(o.dataDir + "/signin.lock");
            auto loaded = server::loadSignInSettings(settingsPath);
            bool made = false;
            // The certificate is looked after only when the settings could be read. Its error text
            // is wrapped into the settings' own result type, so the caller has one result to test
            // for both steps.
            if (loaded &&
                !server::ensureCertificate(
                    cert, key, server::certificateHosts(o.host, o.signInPublicUrl), error, &made))
                return decltype(loaded)::fail(error);
            if (made) logLine("made the sign-in service's certificate " + cert);
            return loaded;
        }();
        if (!settings) {
            logLine(settings.error());
            return 1;
        }
        server::HttpLimits limits;
        // 16384 bytes for a sign-in request; the game server further down takes its limit from the
        // options instead.
        limits.maxBodyBytes = 16 * 1024;
        https = std::make_unique<server::HttpServer>(limits, 2);
        if (!https->useTls(cert, key, error)) {
            logLine(error);
            return 1;
        }
        // From here on signInPort is the port bind reports, not the one asked for, and the public
        // address below is built from it.
        signInPort = https->bind(o.host, o.signInPort, error);
        if (signInPort < 0) {
            logLine(error);
            return 1;
        }
        server::SignInConfig config = settings.value();
        // A configured public address wins; otherwise the address is made from the host and the
        // bound port. It has to be settled before the service is built from this config.
        config.publicUrl =
            o.signInPublicUrl.empty() ? server::ownAddress(o.host, signInPort) : o.signInPublicUrl;
        signIn.emplace(config, *storage);
        signIn->mount(*https);
        logLine("sign-in service: AppID " + settings->appId + ", secret in " + settingsPath +
                ", certificate " + cert + ", generated faces at " + config.publicUrl +
                "/dev/headimg/");
    }
    // Without the sign-in service nothing can confirm a WeChat access token.
    struct Nobody : server::AccessTokenVerifier {
        // Both arguments go unread: whatever the token, the answer is no.
        bool confirms(const std::string&, const std::string&) const override { return false; }
    } nobody;
    // Built even when no address is given; the choice below then passes it over.
    const server::RemoteVerifier remote(o.verifyUrl, o.verifyCa);
    // A remote address comes first, even when a local sign-in service runs as well; then the local
    // service, then the refusal. The casts bring the branches to one base type, so the reference
    // binds to the chosen object itself.
    const server::AccessTokenVerifier& verifier =
        !o.verifyUrl.empty() ? static_cast<const server::AccessTokenVerifier&>(remote)
        : signIn             ? static_cast<const server::AccessTokenVerifier&>(*signIn)
                             : nobody;
    if (!o.verifyUrl.empty()) logLine("access tokens confirmed by " + o.verifyUrl);

    server::HttpLimits limits;
    limits.maxBodyBytes = o.maxBody;
    server::HttpServer api(limits, o.threads);
    server::GameServer game(*storage, verifier);
    game.mount(api, o.logRequests);
    // Both ports are bound before either server starts, so a port that cannot be had ends the
    // program before any request is answered.
    const int apiPort = api.bind(o.host, o.port, error);
    if (apiPort < 0) {
        logLine(error);
        return 1;
    }
    logLine("game server listening on http://" + o.host + ":" + std::to_string(apiPort));
    if (https)
        logLine("sign-in service listening on https://" + o.host + ":" +
                std::to_string(signInPort));
    api.start();
    if (https) https->start();

    // This must name the same signals that main blocked. An unblocked one would take its default
    // action and end the process without the orderly stop below.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    int received = 0;
    // The main thread sleeps here for the server's whole life; the request threads do the work.
    sigwait(&stopSignals, &received);
    logLine(std::string("stopping on ") + (received == SIGTERM ? "SIGTERM" : "SIGINT"));
    // Both servers are stopped explicitly while the storage, the verifier and the handlers'
    // objects still exist; those go only when this function returns.
    api.stop();
    if (https) https->stop();
    logLine("stopped");
    return 0;
}

}  // namespace

// Exit codes: 2 for options that cannot be read, 0 for help, otherwise what the import or the
// server returns. Usage goes to stderr after a mistake and to stdout when asked for.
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
    // With an error code passed in, a failure here does not throw, and a folder that already
    // exists is no error.
    std::filesystem::create_directories(options->dataDir, ec);
    // A bare file name has an empty parent and needs no folder. A PostgreSQL URL is left out
    // because its text up to the last slash would otherwise be taken for a folder and created on
    // disk.
    if (const auto dbDir = std::filesystem::path(options->db).parent_path();
        !dbDir.empty() && !server::isPostgresUrl(options->db))
        std::filesystem::create_directories(dbDir, ec);
    return options->importOnly ? importAlone(options.value()) : serve(options.value());
}
