// viewer_open [--db FILE] [--runs N] [--size WxH]: the record viewer's figures, in process, on a
// window of SDL's dummy video driver drawing every frame, against a local server that answers
// the record request at once:
//   - from the record's answer to the first frame drawn with it (the frame that reads the
//     answer, builds the board and draws), for the longest record of the library (--db, the
//     journeys' seed library by default) and for a 300-ply record with 50 variations;
//   - opening the list panel on that record (its rows are made then);
//   - frame times during 20 s of auto-play, with the list panel closed and open.
// Figures are the median and the slowest of the runs.
#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "app/AppScenes.h"
#include "app/AppShell.h"
#include "app/core/NodePath.h"
#include "app/core/SceneBase.h"
#include "app/core/SceneNames.h"
#include "bench/support/AnnotatedRecord.h"
#include "bench/support/Figures.h"
#include "bench/support/HiddenApp.h"
#include "platform/audio/SoundPlayer.h"
#include "platform/controls/MenuItem.h"
#include "platform/core/Director.h"
#include "platform/core/Label.h"
#include "platform/http/HttpClient.h"
#include "records/RecordWriter.h"
#include "server/Compression.h"
#include "server/Sqlite.h"
#include "tests/support/LocalServer.h"
#include "viewer/CbrGame.h"

namespace viewer {
void registerScenes(app::Navigator& navigator);
}

namespace {

using tavlon_bench::Clock;
using tavlon_bench::msSince;
using tavlon_bench::Series;

// The getCbrInfo answer of a record, as the game server writes it.
std::string recordAnswer(const std::string& record, const std::string& title) {
    rapidjson::StringBuffer out;
    rapidjson::Writer<rapidjson::StringBuffer> w(out);
    w.StartObject();
    w.Key("status");
    w.Int(1);
    w.Key("data");
    w.String(record.c_str(), static_cast<rapidjson::SizeType>(record.size()));
    w.Key("cbrIndex");
    w.Int(0);
    w.Key("event");
    w.String("基准");
    w.Key("title");
    w.String(title.c_str(), static_cast<rapidjson::SizeType>(title.size()));
    w.Key("cbrsize");
    w.Int(1);
    w.EndObject();
    return out.GetString();
}

std::optional<std::string> longestRecord(const std::string& db, int* plies) {
    if (!std::filesystem::exists(db)) return std::nullopt;
    server::Database d(db);
    auto st = d.prepare("SELECT record, record_size, plies FROM games ORDER BY plies DESC LIMIT 1");
    if (!d.ok() || !st.step()) return std::nullopt;
    *plies = static_cast<int>(st.integer(2));
    return server::decompressText(st.blob(0), static_cast<std::size_t>(st.integer(1)));
}

class Bench {
  public:
    Bench(int width, int height) {
        server_.routes().Post("/api/getCbrInfo",
                              [this](const httplib::Request&, httplib::Response& res) {
                                  res.set_content(answer_, "application/json");
                              });
        server_.routes().Post(
            "/api/getCbrList", [](const httplib::Request&, httplib::Response& res) {
                res.set_content(R"({"status":1,"lbls":[false]})", "application/json");
            });
        if (!server_.start()) {
            std::fprintf(stderr, "viewer_open: no local server\n");
            std::exit(1);
        }
        app_ = std::make_unique<tavlon_bench::HiddenApp>(width, height, server_.base(),
                                                         [](app::Navigator& n) {
                                                             app::registerScenes(n);
                                                             viewer::registerScenes(n);
                                                         });
        app_->store().setString("sndOn", "1");  // no sound device needed
        app_->store().setString("cblSize", "1");
        frame();
    }

    void serve(std::string answer) { answer_ = std::move(answer); }

    double frame() { return app_->frame(); }

    app::SceneBase* scene() { return app_->scene(); }

    std::string text(std::string_view path) {
        auto* label = dynamic_cast<platform::Label*>(app::findNode(*scene(), path));
        return label ? label->getString() : std::string();
    }

    void press(std::string_view path) {
        if (auto* item = dynamic_cast<platform::MenuItem*>(app::findNode(*scene(), path)))
            item->activate();
    }

    // Opens the viewer and answers the time of the frame in which the record first shows, or
    // a negative number when it never does.
    double open() {
        app_->context().go(app::scenes::kCbrGame);
        frame();
        const auto deadline = Clock::now() + std::chrono::seconds(20);
        while (Clock::now() < deadline) {
            // The frame that delivers the answer reads it, builds the board and draws.
            const double ms = frame();
            if (text("moveCounter") != "0/0") return ms;
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
        return -1;
    }

  private:
    tavlon_test::LocalServer server_;
    std::string answer_;
    std::unique_ptr<tavlon_bench::HiddenApp> app_;
};

void measure(Bench& bench, const char* what, const std::string& record, int runs) {
    bench.serve(recordAnswer(record, what));
    Series open, lists;
    for (int i = 0; i < runs; ++i) {
        const double ms = bench.open();
        if (ms < 0) {
            std::printf("%s: the record never showed\n", what);
            return;
        }
        open.add(ms);
        const auto start = Clock::now();
        bench.press("listsButton");
        bench.frame();
        lists.add(msSince(start));
    }
    std::printf("%s (%zu bytes, %s rows)\n", what, record.size(),
                bench.text("moveCounter").substr(2).c_str());
    std::printf("  answer to first frame   median %6.2f ms  slowest %6.2f ms  (target < 50 ms)\n",
                open.median(), open.slowest());
    std::printf("  opening the list panel  median %6.2f ms  slowest %6.2f ms\n", lists.median(),
                lists.slowest());

    // Auto-play: 20 s of virtual time at 60 frames a second, a move every 2 s.
    for (const bool listsOpen : {false, true}) {
        bench.open();
        if (listsOpen) bench.press("listsButton");
        bench.frame();
        bench.press("play");
        Series frames;
        for (int f = 0; f < 20 * 60; ++f) frames.add(bench.frame());
        std::printf(
            "  auto-play, lists %-6s  frame median %5.2f ms  p99 %5.2f ms  slowest %5.2f ms"
            "  (reached %s)\n",
            listsOpen ? "open" : "closed", frames.median(), frames.percentile(0.99),
            frames.slowest(), bench.text("moveCounter").c_str());
    }
}

}  // namespace

int main(int argc, char** argv) {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("SDL_RENDER_DRIVER", "software", 0);
    std::string db = TAVLON_JOURNEY_DB;
    int runs = 9, width = 540, height = 960;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string a = argv[i];
        if (a == "--db") db = argv[i + 1];
        if (a == "--runs") runs = std::max(1, std::atoi(argv[i + 1]));
        if (a == "--size") std::sscanf(argv[i + 1], "%dx%d", &width, &height);
    }
    Bench bench(width, height);
    std::printf("viewer_open at %dx%d, %d runs\n", width, height, runs);
    int plies = 0;
    if (const auto longest = longestRecord(db, &plies)) {
        measure(bench,
                ("longest record of the library, " + std::to_string(plies) + " plies").c_str(),
                *longest, runs);
    } else {
        std::printf(
            "no library at %s (build the journeys' seed library, or pass --db): "
            "its longest record is skipped\n",
            db.c_str());
    }
    measure(bench, "300 plies, 50 variations, comments",
            records::writeRecordJson(*tavlon_bench::annotatedRecord()), runs);
    return 0;
}
