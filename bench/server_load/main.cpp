// Load benchmark of the game server: N concurrent clients, each signed in as its own user,
// mixing the library endpoints (folders, collections, game lists, records) over keep-alive
// connections. Prints requests per second, latency percentiles and the error count.
//
//   server_load [--clients 200] [--seconds 10] [--games 3000] [--threads 256] [--db FILE]
//
// --games 0 imports the whole library; --db loads an existing database instead.
#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "server/Form.h"
#include "server/GameServer.h"
#include "server/Listen.h"
#include "server/SeedImport.h"
#include "server/Storage.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Settings {
    int clients = 200;
    int seconds = 10;
    std::size_t games = 3000;
    int threads = 256;
    std::string db;  // an existing database to load instead of importing a fresh one
};

Settings parse(int argc, char** argv) {
    Settings s;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string key = argv[i];
        const auto value = server::parseInteger(argv[i + 1]).value_or(0);
        if (key == "--clients" && value > 0) s.clients = static_cast<int>(value);
        if (key == "--seconds" && value > 0) s.seconds = static_cast<int>(value);
        if (key == "--games" && value >= 0) s.games = static_cast<std::size_t>(value);
        if (key == "--threads" && value > 0) s.threads = static_cast<int>(value);
        if (key == "--db") s.db = argv[i + 1];
    }
    return s;
}

struct Nobody : server::AccessTokenVerifier {
    bool confirms(const std::string&, const std::string&) const override { return false; }
};

struct Library {
    std::vector<std::pair<std::int64_t, std::int64_t>> collections;  // id, size
};

struct ClientResult {
    std::vector<std::uint32_t> micros;
    std::uint64_t errors = 0;
};

// The server writes "status" first in every answer, so the prefix tells success without
// parsing a whole record on the client's share of the cores.
bool ok(const httplib::Result& res) {
    return res && res->status == 200 && res->body.rfind("{\"status\":1,", 0) == 0 &&
           res->body.back() == '}';
}

void runClient(int port, const server::SignIn& who, const Library& lib, const std::atomic<bool>& go,
               Clock::time_point& end, unsigned seed, ClientResult& out) {
    httplib::Client client("127.0.0.1", port);
    client.set_keep_alive(true);
    client.set_tcp_nodelay(true);
    client.set_read_timeout(30);  // the app waits long too; a slow answer counts in p99
    const httplib::Headers headers{{"Authorization", who.token}};
    const std::string uid = std::to_string(who.user.id);
    // A session starts with its profile, which also opens the user's study clock (a write);
    // the measured mix that follows is reads.
    if (!ok(client.Post("/api/getUserInfo", headers, "&uid=" + uid,
                        "application/x-www-form-urlencoded")))
        ++out.errors;
    go.wait(false);
    std::mt19937 rng(seed);
    while (Clock::now() < end) {
        const auto& [cid, size] = lib.collections[rng() % lib.collections.size()];
        std::string path, body;
        switch (rng() % 4) {
            case 0:
                path = "/api/getFolderList";
                body = "cblType=" + std::string(rng() % 2 ? "1" : "8") + "&pgno=0&pgsz=500";
                break;
            case 1:
                path = "/api/getCblList";
                body = "cblType=12&uid=" + uid + "&pgno=0&pgsz=500&folder=0";
                break;
            case 2:
                path = "/api/getCbrList";
                body = "cblIndex=" + std::to_string(cid) + "&uid=" + uid;
                break;
            default:
                path = "/api/getCbrInfo";
                body = "cblIndex=" + std::to_string(cid) +
                       "&cbrIndex=" + std::to_string(rng() % std::max<std::int64_t>(size, 1));
                break;
        }
        const auto t0 = Clock::now();
        const auto res =
            client.Post(path.c_str(), headers, body, "application/x-www-form-urlencoded");
        const auto us =
            std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - t0).count();
        out.micros.push_back(static_cast<std::uint32_t>(us));
        if (!ok(res)) {
            if (out.errors++ < 2)
                std::fprintf(stderr, "failed %s %s: %s\n", path.c_str(), body.c_str(),
                             res ? res->body.substr(0, 120).c_str()
                                 : httplib::to_string(res.error()).c_str());
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    const Settings settings = parse(argc, argv);
    const auto dir = std::filesystem::temp_directory_path() /
                     ("tavlon-server-load-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string db = settings.db.empty() ? (dir / "load.db").string() : settings.db;
    if (settings.db.empty() && !server::importSeed(db, {TAVLON_DATA_DIR, settings.games})) {
        std::fprintf(stderr, "server_load: no library to load (reference data at %s?)\n",
                     TAVLON_DATA_DIR);
        return 1;
    }
    std::string error;
    auto storage = server::Storage::open(db, error);
    if (!storage) return std::fprintf(stderr, "server_load: %s\n", error.c_str()), 1;

    Library lib;
    for (std::int64_t type = 1; type <= 12; ++type)
        for (const auto& c : storage->collections(type, 0, 0, 1000))
            lib.collections.emplace_back(c.id, c.size);
    for (std::int64_t type : {1, 8})
        for (const auto& f : storage->folders(type, 0, 1000))
            for (const auto& c : storage->collections(type, f.id, 0, 1000))
                lib.collections.emplace_back(c.id, c.size);
    std::vector<server::SignIn> users;
    for (int i = 0; i < settings.clients; ++i)
        users.push_back(
            *storage->signIn("load-" + std::to_string(i), "u", "", server::systemSeconds()));

    Nobody nobody;
    server::GameServer game(*storage, nobody, [] { return server::systemSeconds(); });
    httplib::Server http;
    game.mount(http, 64 * 1024, false);
    const int threads = settings.threads;
    http.new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
    http.set_keep_alive_max_count(100);
    const int port = server::bindWide(http, "127.0.0.1", 0);
    std::thread listener([&] { http.listen_after_bind(); });
    while (!http.is_running()) std::this_thread::yield();

    std::vector<ClientResult> results(static_cast<std::size_t>(settings.clients));
    std::vector<std::thread> clients;
    std::atomic<bool> go{false};
    Clock::time_point end = Clock::now() + std::chrono::hours(1);
    for (int i = 0; i < settings.clients; ++i)
        clients.emplace_back(runClient, port, std::cref(users[static_cast<std::size_t>(i)]),
                             std::cref(lib), std::cref(go), std::ref(end),
                             1234u + static_cast<unsigned>(i),
                             std::ref(results[static_cast<std::size_t>(i)]));
    std::this_thread::sleep_for(std::chrono::seconds(2));  // every client connected
    const auto start = Clock::now();
    end = start + std::chrono::seconds(settings.seconds);
    go = true;
    go.notify_all();
    for (auto& t : clients) t.join();
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    http.stop();
    listener.join();

    std::vector<std::uint32_t> all;
    std::uint64_t errors = 0;
    for (const auto& r : results) {
        all.insert(all.end(), r.micros.begin(), r.micros.end());
        errors += r.errors;
    }
    std::sort(all.begin(), all.end());
    const auto pct = [&](double p) {
        return all.empty() ? 0.0 : all[static_cast<std::size_t>(p * (all.size() - 1))] / 1000.0;
    };
    std::printf("server_load: %d clients, %zu collections, %.1f s\n", settings.clients,
                lib.collections.size(), elapsed);
    std::printf("requests: %zu  errors: %llu\n", all.size(),
                static_cast<unsigned long long>(errors));
    std::printf("requests/s: %.0f\n", all.size() / elapsed);
    std::printf("latency ms: p50 %.2f  p90 %.2f  p99 %.2f  max %.2f\n", pct(0.5), pct(0.9),
                pct(0.99), pct(1.0));
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    return errors == 0 ? 0 : 1;
}
