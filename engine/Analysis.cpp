/*
 * Analyses a position on a worker thread, deepening until it is stopped or reaches the depth
 * limit, and keeps the latest iteration as a report. start ends the previous run, launches the
 * worker and waits for its verdict on the text. The worker reads the text itself, since the engine
 * position belongs to the thread that sets it. mutex_ guards the report and the verdict.
 */
#include "engine/Analysis.h"

#include <cstdlib>
#include <limits>
#include <memory>

#include "engine/picker.h"
#include "engine/position.h"
#include "engine/search.h"

namespace engine {

Analysis::Analysis(int hashMb) : hashMb_(hashMb) {}

Analysis::~Analysis() {
    // The worker uses members of this object, so it has to be joined before they are destroyed.
    stop();
}

bool Analysis::start(std::string_view position, int threads, std::string* error) {
    stop();
    {
        std::lock_guard lock(mutex_);
        report_ = AnalysisReport{};
        verdictGiven_ = false;
        verdict_.clear();
    }
    // Cleared only after the old worker was joined, which might otherwise miss its stop.
    stop_.store(0);
    // Set before the thread starts, so it cannot overwrite the false of a worker that ends
    // quickly.
    running_.store(true);
    worker_ = std::thread(&Analysis::run, this, std::string(position), threads < 1 ? 1 : threads);
    std::string reason;
    {
        std::unique_lock lock(mutex_);
        verdictCv_.wait(lock, [this] { return verdictGiven_; });
        reason = verdict_;
    }
    if (reason.empty()) return true;
    worker_.join();
    if (error != nullptr) *error = std::move(reason);
    return false;
}

void Analysis::give_verdict(std::string reason) {
    {
        std::lock_guard lock(mutex_);
        verdict_ = std::move(reason);
        verdictGiven_ = true;
    }
    verdictCv_.notify_all();
}

AnalysisReport Analysis::latest() const {
    std::lock_guard lock(mutex_);
    return report_;
}

void Analysis::stop() {
    stop_.store(1);
    // A worker that finished by itself is still joinable and needs this join before worker_ is
    // assigned again.
    if (worker_.joinable()) worker_.join();
}

void Analysis::run(std::string position, int threads) {
    // The first start allocates the table; later ones keep what it learnt, which serves the
    // next position of the same game.
    if (table_.empty() && !table_.allocate(static_cast<std::size_t>(hash_entries_for_mb(hashMb_))))
        table_.allocate(static_cast<std::size_t>(hash_entries_for_mb(1)));
    std::string reason;
    if (from_fen(position, &reason) == 0) {
        // Lowered before the verdict, so a failed start returns with running_ already false.
        running_.store(false);
        // An empty verdict means success to start, so a refusal must carry some text.
        give_verdict(reason.empty() ? "not a position" : reason);
        return;
    }
    // Scores are from the side to move; this sign turns them to red's view in publish.
    redSign_ = get_turn() == RED ? 1 : -1;
    give_verdict({});

    use_hashtable(&table_);
    _threadstop = &stop_;
    const auto history = std::make_unique<HistoryTable>();
    _threadhistory = history.get();
    static const MoveBans none{};
    _threadbans = &none;
    _searchthreads = threads;
    _selective = 1;
    _searchmode = MODE_NODES;
    _nodesdest = std::numeric_limits<std::int64_t>::max();
    _depthdest = MAX_LINE;
    tagLINE line;
    search_deepen(MAX_LINE, line, &Analysis::onIteration, this);
    {
        std::lock_guard lock(mutex_);
        // Only the flag changes, so the last published line stays readable; a stopped search sets
        // it too.
        report_.finished = true;
    }
    // The thread's pointers go back to the shared objects before history is freed at the end of
    // this function.
    _threadhistory = &_historytable;
    _threadstop = &_stopping;
    _threadbans = &_arybanmoves;
    use_hashtable(nullptr);
    running_.store(false);
}

void Analysis::onIteration(const SearchInfo& info, void* context) {
    static_cast<Analysis*>(context)->publish(info);
}

void Analysis::publish(const SearchInfo& info) {
    AnalysisReport report;
    report.depth = info.depth;
    report.score = info.score * redSign_;
    // Beyond BAN_VALUE a mate; between WIN_VALUE and BAN_VALUE a win by the repetition rules.
    if (info.score > BAN_VALUE) report.mate = (INFINITYA - info.score) * redSign_;
    // A score of -(INFINITYA - 4) gives -4 with red to move and 4 with black to move, so a
    // negative mate is against red.
    if (info.score < -BAN_VALUE) report.mate = -(INFINITYA + info.score) * redSign_;
    if (report.mate == 0 && std::abs(info.score) > WIN_VALUE)
        report.ruling = (info.score > 0 ? 1 : -1) * redSign_;
    for (int i = 0; i < info.line.count && i < MAX_LINE; ++i) {
        const EngineMove m = info.line.moves[static_cast<std::size_t>(i)];
        report.line.push_back(AIModel::move_move90(m));
        if (!report.text.empty()) report.text += ' ';
        report.text += move_text(m);
    }
    report.nodes = info.nodes;
    report.timems = info.timems;
    // The report is built without the lock, so latest waits only for this move.
    std::lock_guard lock(mutex_);
    report_ = std::move(report);
}

}  // namespace engine
