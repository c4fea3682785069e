#pragma once

#include <atomic>
#include <condition_variable>
#include <iosfwd>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "engine/search.h"

namespace tools {

// One engine session over a text protocol: UCCI, or UCI when the first command is "uci".
// The search runs on its own thread so that "stop", "isready" and "quit" are answered while it
// thinks; every bad command is answered with an "info string" line and changes nothing.
class UcciSession {
  public:
    explicit UcciSession(std::ostream& out);
    ~UcciSession();
    UcciSession(const UcciSession&) = delete;
    UcciSession& operator=(const UcciSession&) = delete;

    // Handles one command line; false once the session should end ("quit").
    bool handle(std::string_view line);
    // At the end of the input: lets a running search finish (an infinite one is stopped).
    void finish();

  private:
    struct GoLimits {
        int depth = engine::MAX_LINE;
        long long nodes = 0;     // 0: no node budget
        long long movetime = 0;  // 0: no time budget
        bool infinite = false;   // hold the answer until "stop"
        bool level = false;      // a playing level: one thread, the same answer every time
    };

    void identify(bool uci);
    void setOption(const std::vector<std::string>& words);
    void setPosition(const std::vector<std::string>& words);
    void banMoves(const std::vector<std::string>& words);
    void go(const std::vector<std::string>& words);
    void stopSearch();
    void joinSearch();
    void runSearch(GoLimits limits);

    void writeLine(const std::string& line);
    void error(const std::string& text);
    std::string scoreText(int score) const;
    static void writeInfo(const engine::SearchInfo& info, void* context);

    std::ostream& out_;
    std::mutex outMutex_;
    bool uci_ = false;
    bool useBook_ = true;
    bool random_ = true;
    bool selective_ = true;  // timed, depth and node searches; a level is always full width
    std::string position_;   // the engine's current position text
    int threads_ = 1;

    std::thread worker_;
    std::atomic<bool> searching_{false};
    std::mutex holdMutex_;
    std::condition_variable holdCv_;
    bool stopRequested_ = false;
    bool infinite_ = false;
};

// Reads commands from `in` until "quit" or the end of the input.
int runProtocol(std::istream& in, std::ostream& out);

}  // namespace tools
