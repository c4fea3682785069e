// Load benchmark of the game server: N concurrent clients, each signed in as its own user,
// mixing the library endpoints (folders, collections, game lists, records) over keep-alive
// connections. Prints requests per second, latency percentiles and the error count.
//
//   server_load [--clients 200] [--seconds 10] [--games 3000] [--threads 16] [--db FILE]
//               [--slow N] [--writes PERCENT] [--port N]
//
// --games 0 imports the whole library; --db loads an existing database instead.
// --slow N adds N hostile connections beside the clients, each sending one header line every
// 4 s and never finishing its request (a closed one reconnects at once); the latency line is
// then that of the normal clients beside them.
// --writes P makes P % of the requests mark toggles, all on the games of one shared user, so
// every writer contends for the same rows; read and write latencies are printed apart.
// --port N measures a tavlon-server already running on 127.0.0.1:N over the database given
// with --db (where the clients are signed in), so that servers can be compared as separate
// processes; otherwise the server runs in this process, with the server program's settings.
#include <arpa/inet.h>
#include <fcntl.h>
#include <httplib.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "server/Form.h"
#include "server/GameServer.h"
#include "server/HttpServer.h"
#include "server/Process.h"
#include "server/SeedImport.h"
#include "server/Storage.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Settings {
    int clients = 200;
    int seconds = 10;
    std::size_t games = 3000;
    int threads = 16;
    std::string db;  // an existing database to load instead of importing a fresh one
    int slow = 0;
    int writes = 0;  // percent
    int port = 0;    // an external server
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
        if (key == "--slow" && value >= 0) s.slow = static_cast<int>(value);
        if (key == "--writes" && value >= 0 && value <= 100) s.writes = static_cast<int>(value);
        if (key == "--port" && value > 0 && value < 65536) s.port = static_cast<int>(value);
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
    std::vector<std::uint32_t> writeMicros;
    std::uint64_t errors = 0;
};

// The one user whose marks every writer toggles.
struct SharedWriter {
    std::string token;
    std::string uid;
    std::int64_t collection = 0;
    std::int64_t size = 0;
};

// The server writes "status" first in every answer, so the prefix tells success without
// parsing a whole record on the client's share of the cores.
bool ok(const httplib::Result& res) {
    return res && res->status == 200 && res->body.rfind("{\"status\":1,", 0) == 0 &&
           res->body.back() == '}';
}

// Toggles a mark of the shared user: "status" 1 (unmarked) or 2 (marked) is success.
bool toggled(const httplib::Result& res) {
    return res && res->status == 200 &&
           (res->body.rfind("{\"status\":1", 0) == 0 || res->body.rfind("{\"status\":2", 0) == 0);
}

void runClient(int port, const server::SignIn& who, const Library& lib, const SharedWriter& writer,
               int writePercent, const std::atomic<bool>& go, Clock::time_point& end, unsigned seed,
               ClientResult& out) {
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
    const httplib::Headers writerHeaders{{"Authorization", writer.token}};
    while (Clock::now() < end) {
        if (writePercent > 0 && static_cast<int>(rng() % 100) < writePercent) {
            const std::string body = "cblIndex=" + std::to_string(writer.collection) +
                                     "&cbrIndex=" + std::to_string(1 + rng() % writer.size) +
                                     "&uid=" + writer.uid;
            const auto t0 = Clock::now();
            const auto res = client.Post("/api/operMyLabel", writerHeaders, body,
                                         "application/x-www-form-urlencoded");
            out.writeMicros.push_back(static_cast<std::uint32_t>(
                std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - t0).count()));
            if (!toggled(res) && out.errors++ < 2)
                std::fprintf(stderr, "failed mark toggle: %s\n",
                             res ? res->body.substr(0, 120).c_str()
                                 : httplib::to_string(res.error()).c_str());
            continue;
        }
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

// Hostile connections on one thread: each opens a request and then sends one more header
// line every 4 s, so it holds its connection without ever finishing. A connection the
// server closes is opened again at once. Counts how many the server closed.
void runSlowClients(int port, int count, const std::atomic<bool>& stop,
                    std::atomic<std::uint64_t>& closedByServer) {
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<std::uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const auto open = [&addr] {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        if (fd < 0) return -1;
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
            ::close(fd);
            return -1;
        }
        const char head[] = "POST /api/getFolderList HTTP/1.1\r\nHost: 127.0.0.1\r\n";
        if (::send(fd, head, sizeof head - 1, MSG_NOSIGNAL) < 0) {
            ::close(fd);
            return -1;
        }
        ::fcntl(fd, F_SETFL, O_NONBLOCK);
        return fd;
    };
    std::vector<int> fds(static_cast<std::size_t>(count), -1);
    for (auto& fd : fds) fd = open();
    auto nextDrip = Clock::now() + std::chrono::seconds(4);
    while (!stop) {
        std::vector<pollfd> waiting;
        for (const int fd : fds)
            if (fd >= 0) waiting.push_back({fd, POLLIN, 0});
        ::poll(waiting.data(), waiting.size(), 100);
        const bool drip = Clock::now() >= nextDrip;
        if (drip) nextDrip += std::chrono::seconds(4);
        for (auto& fd : fds) {
            bool lost = fd < 0;
            if (!lost) {
                char sink[4096];
                const ssize_t got = ::recv(fd, sink, sizeof sink, 0);
                lost = got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK) || got > 0;
            }
            if (!lost && drip) {
                const char line[] = "X-Slow: 1\r\n";
                lost = ::send(fd, line, sizeof line - 1, MSG_NOSIGNAL) < 0 && errno != EAGAIN;
            }
            if (lost) {
                if (fd >= 0) {
                    ::close(fd);
                    ++closedByServer;
                }
                fd = open();
            }
        }
    }
    for (const int fd : fds)
        if (fd >= 0) ::close(fd);
}

double percentileMs(const std::vector<std::uint32_t>& sorted, double p) {
    return sorted.empty() ? 0.0
                          : sorted[static_cast<std::size_t>(p * (sorted.size() - 1))] / 1000.0;
}

}  // namespace

int main(int argc, char** argv) {
    const Settings settings = parse(argc, argv);
    server::raiseFileLimit();
    if (settings.port == 0) server::keepFreedMemory();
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
    const auto addCollections = [&](std::int64_t type, std::int64_t folder) {
        const auto found = storage->collections(type, folder, 0, 1000);
        if (found)
            for (const auto& c : *found) lib.collections.emplace_back(c.id, c.size);
    };
    for (std::int64_t type = 1; type <= 12; ++type) addCollections(type, 0);
    for (std::int64_t type : {1, 8})
        if (const auto folders = storage->folders(type, 0, 1000))
            for (const auto& f : *folders) addCollections(type, f.id);
    if (lib.collections.empty())
        return std::fprintf(stderr, "server_load: the library of %s holds no collections\n",
                            db.c_str()),
               1;
    std::vector<server::SignIn> users;
    for (int i = 0; i < settings.clients; ++i)
        users.push_back(
            *storage->signIn("load-" + std::to_string(i), "u", "", server::systemSeconds()));

    SharedWriter writer;
    {
        const auto shared = storage->signIn("load-writer", "w", "", server::systemSeconds());
        writer.token = shared->token;
        writer.uid = std::to_string(shared->user.id);
        for (const auto& [id, size] : lib.collections)
            if (size > writer.size) writer = {writer.token, writer.uid, id, size};
    }

    Nobody nobody;
    server::GameServer game(*storage, nobody, [] { return server::systemSeconds(); });
    server::HttpServer http(server::HttpLimits{}, settings.threads);
    int port = settings.port;
    if (port == 0) {
        game.mount(http, false);
        std::string bindError;
        port = http.bind("127.0.0.1", 0, bindError);
        if (port < 0) return std::fprintf(stderr, "server_load: %s\n", bindError.c_str()), 1;
        http.start();
    }

    std::atomic<bool> stopSlow{false};
    std::atomic<std::uint64_t> slowClosed{0};
    std::thread slow;
    if (settings.slow > 0)
        slow = std::thread(runSlowClients, port, settings.slow, std::cref(stopSlow),
                           std::ref(slowClosed));

    std::vector<ClientResult> results(static_cast<std::size_t>(settings.clients));
    std::vector<std::thread> clients;
    std::atomic<bool> go{false};
    Clock::time_point end = Clock::now() + std::chrono::hours(1);
    for (int i = 0; i < settings.clients; ++i)
        clients.emplace_back(runClient, port, std::cref(users[static_cast<std::size_t>(i)]),
                             std::cref(lib), std::cref(writer), settings.writes, std::cref(go),
                             std::ref(end), 1234u + static_cast<unsigned>(i),
                             std::ref(results[static_cast<std::size_t>(i)]));
    std::this_thread::sleep_for(std::chrono::seconds(2));  // every client connected
    const auto start = Clock::now();
    end = start + std::chrono::seconds(settings.seconds);
    go = true;
    go.notify_all();
    for (auto& t : clients) t.join();
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    stopSlow = true;
    if (slow.joinable()) slow.join();
    http.stop();

    std::vector<std::uint32_t> all, writes;
    std::uint64_t errors = 0;
    for (const auto& r : results) {
        all.insert(all.end(), r.micros.begin(), r.micros.end());
        writes.insert(writes.end(), r.writeMicros.begin(), r.writeMicros.end());
        errors += r.errors;
    }
    std::sort(all.begin(), all.end());
    std::sort(writes.begin(), writes.end());
    const auto pct = [&](double p) { return percentileMs(all, p); };
    std::printf("server_load: %d clients, %zu collections, %.1f s\n", settings.clients,
                lib.collections.size(), elapsed);
    std::printf("requests: %zu  errors: %llu\n", all.size() + writes.size(),
                static_cast<unsigned long long>(errors));
    std::printf("requests/s: %.0f\n", (all.size() + writes.size()) / elapsed);
    std::printf("latency ms: p50 %.2f  p90 %.2f  p99 %.2f  max %.2f\n", pct(0.5), pct(0.9),
                pct(0.99), pct(1.0));
    if (settings.slow > 0)
        std::printf("beside %d slow clients (closed by the server: %llu): normal p99 %.2f ms\n",
                    settings.slow, static_cast<unsigned long long>(slowClosed.load()), pct(0.99));
    if (settings.writes > 0) {
        std::vector<std::uint32_t> both(all);
        both.insert(both.end(), writes.begin(), writes.end());
        std::sort(both.begin(), both.end());
        std::printf(
            "with %d %% writes on one user: all p99 %.2f ms; writes %zu, p50 %.2f  p99 %.2f  max "
            "%.2f ms\n",
            settings.writes, percentileMs(both, 0.99), writes.size(), percentileMs(writes, 0.5),
            percentileMs(writes, 0.99), percentileMs(writes, 1.0));
    }
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    return errors == 0 ? 0 : 1;
}
