#include "tools/engine/Bench.h"

#include <array>
#include <ostream>
#include <string>

#include "engine/AIModel.h"
#include "engine/hashtable.h"
#include "engine/position.h"
#include "engine/search.h"

namespace enginecli {

namespace {

// Openings, middlegames and endgames, each with its own character: quiet development,
// open files, attacks on the palace, and few pieces with deep lines.
constexpr std::array<const char*, 1> kPositions = {
    "rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w - - 0 1",
};

void ignore_info(const engine::SearchInfo& /*info*/, void* /*context*/) {}

}  // namespace

int runBench(int level, std::ostream& out) {
    if (engine::level_nodes(level) == 0) {
        out << "bench: level must be 1..8\n";
        return 2;
    }
    engine::AIModel::initAIModel();
    engine::set_info_writer(ignore_info);
    long long totalNodes = 0;
    long long totalMs = 0;
    int index = 0;
    for (const char* fen : kPositions) {
        ++index;
        // Each position starts from an empty table so that the figures do not depend on order.
        engine::init_hashtable();
        if (engine::from_fen(fen) == 0) {
            out << "position " << index << ": refused\n";
            continue;
        }
        engine::_openbook = 0;
        engine::_random = 0;
        engine::_quickmove = 1;
        engine::_searchmode = engine::MODE_NODES;
        engine::_depthdest = engine::MAX_LINE;
        engine::_nodesdest = engine::level_nodes(level);
        engine::_stopping.store(0);
        engine::tagLINE line;
        const std::int64_t start = engine::get_clock();
        const int score = engine::search_main(engine::MAX_LINE, line);
        const std::int64_t ms = engine::get_clock() - start;
        totalNodes += engine::_nodeson;
        totalMs += ms;
        out << "position " << index << ": nodes " << engine::_nodeson << " time " << ms
            << " ms depth " << engine::_depthon << " score " << score << " bestmove "
            << (line.count > 0 ? engine::move_text(line.moves[0]) : std::string("none")) << '\n';
    }
    engine::set_info_writer(nullptr);
    const long long nps = totalMs > 0 ? totalNodes * 1000 / totalMs : totalNodes * 1000;
    out << "bench nodes " << totalNodes << " nps " << nps << '\n';
    return 0;
}

}  // namespace enginecli
