#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "engine/AIModel.h"
#include "engine/hashtable.h"
#include "engine/search.h"

// Analysis of a position in the background, for a screen that shows the engine's view while
// the user studies: the search deepens on a worker (and its helper threads) until stopped,
// and the latest finished iteration can be read at any time. It has its own transposition
// table, stop flag and position, so it neither disturbs nor waits for the level play.
namespace engine {

// One finished iteration, from red's point of view.
struct AnalysisReport {
    int depth = 0;  // 0 until the first iteration has finished
    int score = 0;  // points for red: positive when red stands better
    // Plies to the end when the score is a forced win: positive when red mates, negative when
    // black does; 0 otherwise.
    int mate = 0;
    // +1 when the repetition rules give red the game (black's only way on is an attack
    // repeated for ever, which they forbid), -1 when they give it to black; 0 otherwise.
    int ruling = 0;
    std::vector<Move90> line;  // the best line from the position, first move first
    std::string text;          // the same line as coordinate moves ("h2e2 h9g7 ...")
    std::int64_t nodes = 0;    // all threads together
    std::int64_t timems = 0;
    // The search has ended by itself (deepest depth, a forced result) or was stopped; with
    // depth 0 and an empty line the side to move had no legal move.
    bool finished = false;
};

class Analysis {
  public:
    // `hashMb`: size of the analysis's own table, allocated by the first start.
    explicit Analysis(int hashMb = 32);
    ~Analysis();  // stops and joins the worker
    Analysis(const Analysis&) = delete;
    Analysis& operator=(const Analysis&) = delete;

    // Stops an analysis that is running, then analyses `position` (FEN with an optional
    // " moves ..." list, as AIModel::position takes it) on `threads` threads. False, with
    // nothing started and the reason in *error when given, for text that is no position.
    bool start(std::string_view position, int threads = 1, std::string* error = nullptr);
    // The latest finished iteration of the current (or last) analysis.
    AnalysisReport latest() const;
    // True while the worker is still deepening.
    bool running() const { return running_.load(); }
    // Asks the worker to stop and waits for it; the latest report stays readable.
    void stop();

  private:
    // The worker: reads the position (telling start through the verdict: empty, or why it is
    // refused), then deepens until stopped.
    void run(std::string position, int threads);
    void give_verdict(std::string reason);
    void publish(const SearchInfo& info);
    static void onIteration(const SearchInfo& info, void* context);

    int hashMb_;
    HashBlock table_;
    std::atomic<int> stop_{0};
    std::atomic<bool> running_{false};
    int redSign_ = 1;  // +1 when red is to move at the root, -1 when black is
    mutable std::mutex mutex_;
    AnalysisReport report_;
    std::condition_variable verdictCv_;
    bool verdictGiven_ = false;
    std::string verdict_;
    std::thread worker_;
};

}  // namespace engine
