// Record loading speed against RapidJSON's bare parse of the same text, for one long
// annotated record and for the whole master-game collection; also replays every master game
// and checks its JSON round trip.
//
//   records_load_bench [DATA_DIR]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <rapidjson/document.h>

#include "board/Rules.h"
#include "records/ChessModel.h"
#include "records/IccsImport.h"
#include "records/LineWalk.h"
#include "records/RecordBuilder.h"
#include "records/RecordWriter.h"

namespace {

using Clock = std::chrono::steady_clock;

// Best of several runs, in seconds: the least disturbed run is the closest to the real cost.
double bestOf(int runs, const std::function<void()>& work) {
    double best = 1e30;
    for (int i = 0; i < runs; ++i) {
        const auto start = Clock::now();
        work();
        best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count());
    }
    return best;
}

board::Move randomMove(const board::BoardGrid& grid, int turn, std::mt19937& random) {
    const std::vector<board::Move> legal = board::legalMoves(grid, turn);
    return legal.empty() ? board::Move{} : legal[random() % legal.size()];
}

// A 300-ply game of random legal moves with 50 variations of 5 plies and a comment on every
// fourth move, like a heavily annotated master game.
std::string annotatedRecord() {
    for (unsigned seed = 1;; ++seed) {
        std::mt19937 random(seed);
        records::RecordBuilder builder;
        builder.model().setTitle("长对局 300 回合");
        bool ok = true;
        for (int ply = 1; ply <= 300 && ok; ++ply) {
            const board::Move m = randomMove(builder.grid(), builder.turn(), random);
            ok = static_cast<bool>(builder.play(m));
            if (!ok) break;
            if (ply % 4 == 0)
                builder.addComment("红方先手，双方均衡，此处可考虑另一种走法以求变化。");
            if (ply % 6 == 0 && ply / 6 <= 50 && builder.beginVariation()) {
                for (int v = 0; v < 5; ++v)
                    if (!builder.play(randomMove(builder.grid(), builder.turn(), random))) break;
                builder.endVariation();
            }
        }
        auto model = builder.finish();
        if (ok && model->getMove_num() == 300) return records::writeRecordJson(*model);
    }
}

void compare(const char* what, const std::vector<std::string>& texts, int runs) {
    std::size_t bytes = 0;
    for (const std::string& t : texts) bytes += t.size();
    const double bare = bestOf(runs, [&] {
        for (const std::string& t : texts) {
            rapidjson::Document d;
            d.Parse(t.data(), t.size());
            if (d.HasParseError()) std::puts("parse error");
        }
    });
    const double load = bestOf(runs, [&] {
        for (const std::string& t : texts)
            if (!records::ChessModel::initChessModel(t)) std::puts("load error");
    });
    const double mb = static_cast<double>(bytes) / 1e6;
    std::printf("%s: %zu records, %.2f MB\n", what, texts.size(), mb);
    std::printf("  RapidJSON bare parse  %9.3f ms  %7.1f MB/s\n", bare * 1e3, mb / bare);
    std::printf("  initChessModel        %9.3f ms  %7.1f MB/s\n", load * 1e3, mb / load);
    std::printf("  load speed / bare parse speed = %.2f (target >= 0.50)\n", bare / load);
}

std::vector<std::string> readLines(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string dataDir = argc > 1 ? argv[1] : TAVLON_DATA_DIR;

    const std::string record = annotatedRecord();
    compare("300-ply record, 50 variations, comments", {record}, 200);

    const std::vector<std::string> games = readLines(dataDir + "/games/ccpd_master_iccs.txt");
    if (games.empty()) {
        std::printf("master games not found under %s/games: data set figures skipped\n",
                    dataDir.c_str());
        return 0;
    }
    std::vector<std::string> texts;
    texts.reserve(games.size());
    int failed = 0;
    int mismatched = 0;
    const auto start = Clock::now();
    for (const std::string& line : games) {
        const std::size_t blank = line.find(' ');
        records::GameHeader header;
        header.result = records::resultCode(line.substr(0, blank));
        const std::string moves = blank == std::string::npos ? "" : line.substr(blank + 1);
        auto model = records::recordFromIccs(header, moves);
        if (!model) {
            ++failed;
            continue;
        }
        texts.push_back(records::writeRecordJson(*model.value()));
        const auto reread = records::ChessModel::loadRecord(texts.back());
        if (!reread || records::mainLine(*reread.value()) != records::mainLine(*model.value()) ||
            records::writeRecordJson(*reread.value()) != texts.back())
            ++mismatched;
    }
    const double convert = std::chrono::duration<double>(Clock::now() - start).count();
    std::printf(
        "master games: %zu replayed legally, %d refused, %d failed the round trip (%.2f s "
        "to replay, write, reload and compare)\n",
        texts.size(), failed, mismatched, convert);
    compare("whole master data set", texts, 3);
    return failed == 0 && mismatched == 0 ? 0 : 1;
}
