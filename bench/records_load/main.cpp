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
#include <sstream>
#include <string>
#include <vector>

#include <rapidjson/document.h>

#include "bench/support/AnnotatedRecord.h"
#include "records/ChessModel.h"
#include "records/IccsImport.h"
#include "records/LineWalk.h"
#include "records/RecordBuilder.h"
#include "records/RecordWriter.h"

namespace {

using Clock = std::chrono::steady_clock;

// Best of several runs, in seconds: the least disturbed run is the closest to the real cost.
double bestOf(int runs, const std::function<void()>& work) {
    // The starting value is larger than any real run, so the first measurement replaces it. With
    // zero or fewer runs it comes back unchanged.
    double best = 1e30;
    for (int i = 0; i < runs; ++i) {
        const auto start = Clock::now();
        work();
        best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count());
    }
    return best;
}

// Both passes go over the same texts, so the byte count cancels out and the speed ratio is simply
// bare time over load time: 10 ms bare against 16 ms loaded gives 0.62. A text that fails prints a
// line and the timing goes on.
void compare(const char* what, const std::vector<std::string>& texts, int runs) {
    std::size_t bytes = 0;
    for (const std::string& t : texts) bytes += t.size();
    const double bare = bestOf(runs, [&] {
        for (const std::string& t : texts) {
            // The document is built and destroyed inside the timed loop, so its memory handling
            // counts, as it does for the model in the second pass.
            rapidjson::Document d;
            d.Parse(t.data(), t.size());
            if (d.HasParseError()) std::puts("parse error");
        }
    });
    const double load = bestOf(runs, [&] {
        for (const std::string& t : texts)
            if (!records::ChessModel::initChessModel(t)) std::puts("load error");
    });
    // Decimal megabytes: 2,500,000 bytes count as 2.50 MB.
    const double mb = static_cast<double>(bytes) / 1e6;
    std::printf("%s: %zu records, %.2f MB\n", what, texts.size(), mb);
    std::printf("  RapidJSON bare parse  %9.3f ms  %7.1f MB/s\n", bare * 1e3, mb / bare);
    std::printf("  initChessModel        %9.3f ms  %7.1f MB/s\n", load * 1e3, mb / load);
    std::printf("  load speed / bare parse speed = %.2f (target >= 0.50)\n", bare / load);
}

// A file that cannot be opened gives an empty list, which main takes as a missing data set. A
// blank line inside the file stays in the list as an empty string.
std::vector<std::string> readLines(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string dataDir = argc > 1 ? argv[1] : TAVLON_DATA_DIR;

    const std::string record = records::writeRecordJson(*tavlon_bench::annotatedRecord());
    // A single record parses quickly, so it gets 200 runs to find an undisturbed one, while the
    // whole collection gets three.
    compare("300-ply record, 50 variations, comments", {record}, 200);

    const std::vector<std::string> games = readLines(dataDir + "/games/ccpd_master_iccs.txt");
    // A missing data set is no failure: the figures for the single record are already out and the
    // exit code stays 0.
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
        // The result stands before the first blank and the moves after it. Without a blank, find
        // gives npos, so the whole line is taken as the result and the move list is empty.
        const std::size_t blank = line.find(' ');
        records::GameHeader header;
        header.result = records::resultCode(line.substr(0, blank));
        const std::string moves = blank == std::string::npos ? "" : line.substr(blank + 1);
        auto model = records::recordFromIccs(header, moves);
        if (!model) {
            ++failed;
            continue;
        }
        // Stored before the reload, since texts.back() is the reference for the comparison. A game
        // that then fails the round trip stays in the list, so it still counts as replayed and is
        // timed below.
        texts.push_back(records::writeRecordJson(*model.value()));
        const auto reread = records::ChessModel::loadRecord(texts.back());
        // The order matters: a failed reload counts as a mismatch before its value would be read.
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
    // The speed target has no say in the exit code; a refused game or a failed round trip sets it
    // to 1.
    return failed == 0 && mismatched == 0 ? 0 : 1;
}
