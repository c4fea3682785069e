#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "board/PositionText.h"
#include "match/AIModelEngine.h"
#include "match/MatchController.h"

namespace match::testing {

// Red to move mates with b0b9; the generals never face each other.
inline constexpr std::string_view kRedMatesInOne = "4k4/R8/9/9/9/9/9/9/9/1R1K5 w - - 0 1";

// Records what the controller shows.
struct FakeView : MatchView {
    void showPosition(const board::BoardGrid& grid, int side) override {
        shownGrid = grid;
        shownSide = side;
        ++redraws;
    }
    void showMarkers(const Markers& m) override { markers = m; }
    void showTurn(int side) override { turn = side; }
    void showThinking(bool on) override { thinking = on; }
    void playSound(MoveSound s) override { sounds.push_back(s); }
    void showResult(const GameEnd& end) override { results.push_back(end); }
    void showEngineTrouble(std::string_view message) override { troubles.emplace_back(message); }
    void log(std::string_view line) override { logs.emplace_back(line); }

    board::BoardGrid shownGrid{};
    int shownSide = -1;
    int redraws = 0;
    Markers markers;
    int turn = -1;
    bool thinking = false;
    std::vector<MoveSound> sounds;
    std::vector<GameEnd> results;
    std::vector<std::string> troubles;
    std::vector<std::string> logs;
};

// An engine whose searches answer from a script, judged by the real engine, so a test
// decides the engine's moves and still gets the engine's own rulings. A search with no
// scripted answer waits until it is stopped, as a long search would, and a stop that comes
// before a search begins is lost, as the real engine loses it.
class ScriptedEngine final : public MatchEngine {
  public:
    // Moves as coordinate text ("h9g7"), "none" for no move, or a raw Move90 ("#123").
    void answer(std::string move) {
        std::lock_guard lock(mutex_);
        answers_.push_back(std::move(move));
    }
    // What a stopped search answers (the real one answers its last finished iteration).
    void answerWhenStopped(std::string move) {
        std::lock_guard lock(mutex_);
        whenStopped_ = std::move(move);
    }
    // Judgements given instead of the real engine's, first to last, then the real ones.
    void overrideJudgement(Judgement j) { judgements_.push_back(j); }

    void newGame() override {
        ++newGames;
        real_.newGame();
    }
    std::optional<Judgement> judge(std::string_view text, int level) override {
        EXPECT_EQ(searching_.load(), false) << "the main thread judged during a search";
        judged.emplace_back(text);
        if (!judgements_.empty()) {
            const Judgement j = judgements_.front();
            judgements_.pop_front();
            return j;
        }
        return real_.judge(text, level);
    }
    engine::Move90 search(std::string_view text, int level) override {
        searching_ = true;
        std::unique_lock lock(mutex_);
        searched_.emplace_back(text);
        levels_.push_back(level);
        stopped_ = false;  // a stop before the search began is lost
        if (answers_.empty()) {
            wake_.wait(lock, [&] { return stopped_; });
            searching_ = false;
            return toMove90(whenStopped_);
        }
        const std::string move = answers_.front();
        answers_.pop_front();
        searching_ = false;
        return toMove90(move);
    }
    void stop() override {
        std::lock_guard lock(mutex_);
        stopped_ = true;
        ++stops;
        wake_.notify_all();
    }

    static engine::Move90 toMove90(const std::string& move) {
        if (move == "none") return engine::NO_MOVE90;
        if (move.starts_with("#")) return std::stoi(move.substr(1));
        const auto m = board::parseMove(move);
        if (!m) return engine::NO_MOVE90;
        const board::Move v = m.value();
        return (v.fromRow * 9 + v.fromCol) * 256 + v.toRow * 9 + v.toCol;
    }

    // The texts and levels searched so far.
    std::vector<std::string> searched() {
        std::lock_guard lock(mutex_);
        return searched_;
    }
    std::vector<int> levels() {
        std::lock_guard lock(mutex_);
        return levels_;
    }

    std::atomic<int> newGames{0};
    std::atomic<int> stops{0};
    std::vector<std::string> judged;  // main thread only

  private:
    AIModelEngine real_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::vector<std::string> searched_;
    std::vector<int> levels_;
    std::deque<std::string> answers_;
    std::deque<Judgement> judgements_;
    std::string whenStopped_ = "none";
    bool stopped_ = false;
    std::atomic<bool> searching_{false};
};

// A game from FEN text (the start position when empty); the test fails on text refused.
inline MatchSetup setupFrom(std::string_view fen, int userSide, int level) {
    MatchSetup setup;
    setup.userSide = userSide;
    setup.level = level;
    if (fen.empty()) return setup;
    const auto p = board::parseFen(fen);
    EXPECT_TRUE(p) << fen;
    if (p) {
        setup.grid = p.value().grid;
        setup.sideToMove = p.value().turn;
    }
    return setup;
}

// A controller on a scripted engine and a fake view, with helpers that play as a user and let
// time pass as the scene's frame clock would.
class MatchFixture : public ::testing::Test {
  protected:
    MatchFixture() {
        auto engine = std::make_unique<ScriptedEngine>();
        engine_ = engine.get();
        game_ = std::make_unique<MatchController>(std::move(engine), view_);
    }

    void start(std::string_view fen = "", int userSide = board::kRed, int level = 4) {
        game_->NewRound(setupFrom(fen, userSide, level));
    }

    // The user's move as two taps; the result of the second.
    int play(std::string_view move) {
        const auto m = board::parseMove(move);
        EXPECT_TRUE(m) << move;
        if (!m) return -1;
        EXPECT_EQ(game_->tapCell(m.value().fromCol, m.value().fromRow), 0) << move;
        return game_->tapCell(m.value().toCol, m.value().toRow);
    }

    // Lets `seconds` of frame time pass in frames of 1/60 s.
    void pass(double seconds) {
        for (double t = 0; t < seconds - 1e-9; t += 1.0 / 60) game_->advance(1.0 / 60);
    }

    // Holds frame time while the worker searches, as the scripted driver does, then lets the
    // poll see the answer: true once it has been seen.
    bool awaitAnswer(std::chrono::milliseconds most = std::chrono::seconds(20)) {
        pass(MatchController::kSearchDelay * 2);
        const auto until = std::chrono::steady_clock::now() + most;
        while (game_->isSearching()) {
            if (std::chrono::steady_clock::now() > until) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        pass(MatchController::kPollInterval);
        return true;
    }

    // One search answered, seen and shown (or refused).
    void engineRound() {
        ASSERT_TRUE(awaitAnswer());
        pass(MatchController::kShowDelay + 1.0 / 60);
    }

    // The engine's scripted answer, searched for and shown.
    void engineReplies(std::string move) {
        engine_->answer(std::move(move));
        engineRound();
    }

    std::string boardText() const {
        const std::string fen = board::formatFen({game_->grid(), game_->sideToMove()});
        return fen;
    }

    FakeView view_;
    ScriptedEngine* engine_ = nullptr;
    std::unique_ptr<MatchController> game_;
};

}  // namespace match::testing
