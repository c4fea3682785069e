#include "endgame/HintSearch.h"

namespace endgame {
namespace {

// The slot's value for "no move", so that 0 can mean "not yet".
constexpr engine::Move90 kNoMove = -1;

}  // namespace

HintSearch::~HintSearch() {
    cancel();
}

void HintSearch::start(std::string positionText, int level) {
    cancel();
    answer_.store(0, std::memory_order_relaxed);
    started_ = true;
    worker_ = std::thread([this, text = std::move(positionText), level] {
        const engine::Move90 move = engine_->search(text, level);
        answer_.store(move > 0 ? move : kNoMove, std::memory_order_release);
    });
}

void HintSearch::cancel() {
    if (worker_.joinable()) {
        // A stop that comes before the search has begun is lost: ask until it has returned.
        while (answer_.load(std::memory_order_acquire) == 0) {
            engine_->stop();
            std::this_thread::yield();
        }
        worker_.join();
    }
    started_ = false;
}

std::optional<engine::Move90> HintSearch::take() {
    if (!started_) return std::nullopt;
    const engine::Move90 move = answer_.load(std::memory_order_acquire);
    if (move == 0) return std::nullopt;
    worker_.join();
    started_ = false;
    return move == kNoMove ? engine::NO_MOVE90 : move;
}

}  // namespace endgame
