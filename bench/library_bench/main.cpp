// library_bench [--db FILE] [--runs N] [--size WxH] [--rows N]: the library lists' figures, in
// process, on SDL's dummy video driver with the software renderer drawing every frame:
//   - from the tap on a collection to the first frame that shows its games, for the largest
//     collection of the library (--db, the journeys' seed library by default), against a real
//     tavlon-server on a copy of it; the same from opening the longest collection list;
//   - frame times while flinging through a game list of 5,000 rows (--rows) from top to
//     bottom, answered by a local server from the library's own event and player lines.
// Figures are the median and the slowest of the runs.
#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "app/AppScenes.h"
#include "app/AppShell.h"
#include "app/core/NodePath.h"
#include "app/core/SceneBase.h"
#include "app/core/SceneNames.h"
#include "app/core/SettingsKeys.h"
#include "bench/support/Figures.h"
#include "bench/support/HiddenApp.h"
#include "library/LibraryScenes.h"
#include "platform/audio/SoundPlayer.h"
#include "platform/controls/ListView.h"
#include "platform/core/Director.h"
#include "platform/core/View.h"
#include "platform/http/HttpClient.h"
#include "server/Sqlite.h"
#include "server/Storage.h"
#include "tests/support/LocalServer.h"
#include "tests/support/Subprocess.h"

namespace {

using tavlon_bench::Clock;
using tavlon_bench::msSince;
using tavlon_bench::Series;

// The app's scenes on a hidden window, against the server at `base`.
class App {
  public:
    App(int width, int height, const std::string& base)
        : app_(width, height, base, [](app::Navigator& n) {
              app::registerScenes(n);
              library::registerScenes(n);
          }) {
        frame();
    }

    platform::KeyValueStore& store() { return app_.store(); }
    double frame() { return app_.frame(); }
    app::SceneBase* scene() { return app_.scene(); }
    platform::ListView* list() {
        return scene() ? dynamic_cast<platform::ListView*>(app::findNode(*scene(), "list"))
                       : nullptr;
    }
    // Whether the list on show has built its first row (its answer was read and drawn).
    bool filled() {
        platform::ListView* l = list();
        platform::Node* row = l ? l->getItem(1) : nullptr;
        platform::Node* content = row ? row->getChildByName("content") : nullptr;
        return content && content->childCount() > 0;
    }
    // Frames until the list on show is filled; the time that took, or a negative number.
    double untilFilled(Clock::time_point since) {
        const auto deadline = Clock::now() + std::chrono::seconds(30);
        while (Clock::now() < deadline) {
            frame();
            if (filled()) return msSince(since);
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return -1;
    }
    double open(std::string_view scene) {
        const auto start = Clock::now();
        app_.context().go(scene);
        return untilFilled(start);
    }
    // A finger down and up on row `row` of the list on show, scrolled to it first.
    void tapRow(int row) {
        platform::ListView* l = list();
        l->jumpToItem(static_cast<std::size_t>(row) + 1, {0.5f, 0.5f}, {0.5f, 0.5f});
        frame();
        platform::Node* item = l->getItem(static_cast<std::size_t>(row) + 1);
        const platform::Vec2 at = item->convertToWorldSpace(
            {item->contentSize().width / 2, item->contentSize().height / 2});
        const platform::Vec2 pixel = director().view().designToFrame(at);
        director().touchBegan(0, pixel);
        frame();
        director().touchEnded(0, pixel);
    }
    // A quick upward drag across the middle of the list, and the frames it took.
    void fling(Series& frames) {
        platform::ListView* l = list();
        const platform::Vec2 centre =
            l->convertToWorldSpace({l->contentSize().width / 2, l->contentSize().height / 2});
        const float reach = 0.35f * l->contentSize().height;
        const auto pixel = [&](float dy) {
            return director().view().designToFrame({centre.x, centre.y + dy});
        };
        director().touchBegan(0, pixel(-reach));
        frames.add(frame());
        for (int i = 1; i <= 6; ++i) {
            director().touchMoved(0, pixel(-reach + 2 * reach * static_cast<float>(i) / 6));
            frames.add(frame());
        }
        director().touchEnded(0, pixel(reach));
        frames.add(frame());
    }
    bool atEnd() {
        platform::ListView* l = list();
        return l->innerContainerPosition().y >= -0.5f;
    }

  private:
    platform::Director& director() { return app_.director(); }

    tavlon_bench::HiddenApp app_;
};

struct Largest {
    std::int64_t id = 0;
    int category = 0;
    std::int64_t folder = 0;
    int row = 0;  // its row in the collection list
    int size = 0;
    std::string name;
};

std::optional<Largest> largestCollection(const std::string& db) {
    server::Database d(db);
    auto st = d.prepare(
        "SELECT c.id, c.cbl_type, c.folder_id, c.size, c.name, (SELECT COUNT(*) FROM collections "
        "o WHERE o.cbl_type = c.cbl_type AND o.folder_id = c.folder_id AND (o.sort_key < "
        "c.sort_key OR (o.sort_key = c.sort_key AND o.id < c.id))) FROM collections c "
        "ORDER BY c.size DESC, c.id LIMIT 1");
    if (!d.ok() || !st.step()) return std::nullopt;
    return Largest{st.integer(0),
                   static_cast<int>(st.integer(1)),
                   st.integer(2),
                   static_cast<int>(st.integer(5)),
                   static_cast<int>(st.integer(3)),
                   st.text(4)};
}

// The longest collection list of the library: its category and folder.
std::pair<int, std::int64_t> longestList(const std::string& db) {
    server::Database d(db);
    auto st = d.prepare(
        "SELECT cbl_type, folder_id FROM collections GROUP BY 1, 2 ORDER BY COUNT(*) DESC LIMIT 1");
    if (!d.ok() || !st.step()) return {1, 0};
    return {static_cast<int>(st.integer(0)), st.integer(1)};
}

void measureRealServer(const std::string& seed, int width, int height, int runs) {
    namespace fs = std::filesystem;
    std::string pattern = (fs::temp_directory_path() / "tavlon-library-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) return;
    const fs::path dir = pattern;
    fs::create_directories(dir / "server");
    const fs::path db = dir / "server" / "tavlon.db";
    fs::copy_file(seed, db);
    const auto largest = largestCollection(db.string());
    // A user of this copy and a sign-in for the requests.
    std::string token, uid;
    {
        std::string error;
        auto storage = server::Storage::open(db.string(), error);
        if (!storage) {
            std::fprintf(stderr, "library_bench: cannot open the copy: %s\n", error.c_str());
            return;
        }
        const auto signIn = storage->signIn("o-bench", "基准", "", std::time(nullptr));
        if (!signIn) {
            std::fprintf(stderr, "library_bench: no sign-in in the copy\n");
            return;
        }
        token = signIn->token;
        uid = std::to_string(signIn->user.id);
    }
    tavlon_test::Subprocess server({TAVLON_SERVER_EXE, "--data-dir", (dir / "server").string(),
                                    "--db", db.string(), "--seed", "/nonexistent", "--port", "0",
                                    "--signin-port", "off"});
    const std::string line =
        server.waitForLine("game server listening on http://127.0.0.1:", std::chrono::seconds(30));
    if (line.empty() || !largest) {
        std::fprintf(stderr, "library_bench: the server did not start:\n%s",
                     server.output().c_str());
        return;
    }
    App app(width, height, "http://127.0.0.1:" + line.substr(line.rfind(':') + 1));
    app.store().setString(app::keys::kToken, token);
    app.store().setString(app::keys::kUid, uid);
    app.store().setString(app::keys::kCblType, std::to_string(largest->category));
    app.store().setString(app::keys::kFolder, std::to_string(largest->folder));

    Series tap, list;
    const auto [category, folder] = longestList(db.string());
    for (int i = 0; i < runs; ++i) {
        app.store().setString(app::keys::kPosCblY, app::keys::kFreshListOffset);
        app.store().setString(app::keys::kCblType, std::to_string(category));
        app.store().setString(app::keys::kFolder, std::to_string(folder));
        list.add(app.open(app::scenes::kCblMenu));

        app.store().setString(app::keys::kCblType, std::to_string(largest->category));
        app.store().setString(app::keys::kFolder, std::to_string(largest->folder));
        if (app.open(app::scenes::kCblMenu) < 0) break;
        // Its page may not be the first: scroll pages in until the row is there.
        for (int pages = 0;
             app.list()->itemCount() < static_cast<std::size_t>(largest->row) + 2 && pages < 100;
             ++pages) {
            app.list()->jumpToBottom();
            for (int f = 0; f < 30; ++f) app.frame();
        }
        const auto start = Clock::now();
        app.tapRow(largest->row);
        tap.add(app.untilFilled(start));
    }
    std::printf("against tavlon-server on the seed library\n");
    std::printf("  tap on the largest collection (%s, %d games) to its games on screen\n",
                largest->name.c_str(), largest->size);
    std::printf("      median %6.2f ms  slowest %6.2f ms\n", tap.median(), tap.slowest());
    std::printf("  opening the longest collection list (category %d, folder %lld) to its rows\n",
                category, static_cast<long long>(folder));
    std::printf("      median %6.2f ms  slowest %6.2f ms\n", list.median(), list.slowest());
    server.stop();
    std::error_code ignored;
    fs::remove_all(dir, ignored);
}

// A getCbrList answer of `rows` games, their lines taken in turn from the library's.
std::string longAnswer(const std::string& db, int rows) {
    std::vector<std::pair<std::string, std::string>> lines;
    if (std::filesystem::exists(db)) {
        server::Database d(db);
        auto st = d.prepare("SELECT event, title FROM games ORDER BY id LIMIT 2000");
        while (d.ok() && st.step()) lines.emplace_back(st.text(0), st.text(1));
    }
    if (lines.empty())
        lines.emplace_back("2010年北武當山杯全國象棋精英賽 第1輪", "呂欽 先胜 胡榮華");
    rapidjson::StringBuffer out;
    rapidjson::Writer<rapidjson::StringBuffer> w(out);
    const auto array = [&](const char* key, auto each) {
        w.Key(key);
        w.StartArray();
        for (int i = 0; i < rows; ++i) each(i, lines[static_cast<std::size_t>(i) % lines.size()]);
        w.EndArray();
    };
    w.StartObject();
    w.Key("status");
    w.Int(1);
    w.Key("mtitle");
    w.String("五千局");
    array("events", [&](int, const auto& l) { w.String(l.first.c_str()); });
    array("titles", [&](int, const auto& l) { w.String(l.second.c_str()); });
    array("steps", [&](int i, const auto&) { w.Int(40 + i % 80); });
    array("lbls", [&](int i, const auto&) { w.Bool(i % 7 == 0); });
    w.EndObject();
    return out.GetString();
}

void measureFling(const std::string& db, int width, int height, int rows, int runs) {
    const std::string answer = longAnswer(db, rows);
    tavlon_test::LocalServer server;
    server.routes().Post("/api/getCbrList", [&](const httplib::Request&, httplib::Response& res) {
        res.set_content(answer, "application/json");
    });
    if (!server.start()) {
        std::fprintf(stderr, "library_bench: no local server\n");
        return;
    }
    App app(width, height, server.base());
    Series open, frames;
    int flings = 0;
    for (int i = 0; i < runs; ++i) {
        app.store().setString(app::keys::kPosCbrY, app::keys::kFreshListOffset);
        open.add(app.open(app::scenes::kCbrMenu));
        // Flings from the top to the bottom, each glide run out before the next.
        while (!app.atEnd() && flings < 100000) {
            app.fling(frames);
            ++flings;
            for (int f = 0; f < 20; ++f) frames.add(app.frame());
        }
    }
    std::printf("a game list of %d rows (%zu bytes of answer)\n", rows, answer.size());
    std::printf("  open to its rows on screen   median %6.2f ms  slowest %6.2f ms\n", open.median(),
                open.slowest());
    std::printf(
        "  flinging top to bottom: %zu frames (%d flings)  median %5.2f ms  p99 %5.2f ms  "
        "slowest %5.2f ms  over 8 ms: %zu  (target: none)\n",
        frames.ms.size(), flings, frames.median(), frames.percentile(0.99), frames.slowest(),
        frames.over(8));
}

}  // namespace

int main(int argc, char** argv) {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("SDL_RENDER_DRIVER", "software", 0);
    std::string db = TAVLON_JOURNEY_DB;
    int runs = 5, width = 540, height = 960, rows = 5000;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string a = argv[i];
        if (a == "--db") db = argv[i + 1];
        if (a == "--runs") runs = std::max(1, std::atoi(argv[i + 1]));
        if (a == "--rows") rows = std::max(1, std::atoi(argv[i + 1]));
        if (a == "--size") std::sscanf(argv[i + 1], "%dx%d", &width, &height);
    }
    std::printf("library_bench at %dx%d, %d runs\n", width, height, runs);
    if (std::filesystem::exists(db)) {
        measureRealServer(db, width, height, runs);
    } else {
        std::printf(
            "no library at %s (build the journeys' seed library, or pass --db): "
            "the largest collection is skipped\n",
            db.c_str());
    }
    measureFling(db, width, height, rows, 1);
    return 0;
}
