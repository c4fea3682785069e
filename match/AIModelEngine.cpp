#include "match/AIModelEngine.h"

#include <chrono>
#include <mutex>
#include <thread>

namespace match {
namespace {

using Gate = std::mutex;

// Process-wide like the engine state it guards.
Gate& gate() {
    static Gate instance;
    return instance;
}

// The gate for a main-thread call. Only a search holds it for long; the one found here
// belongs to a game that is being left, so it is asked to stop until it lets go (a stop
// request made before that search began would be lost, hence the repeat).
std::unique_lock<Gate> takeForMainThread() {
    std::unique_lock<Gate> lock(gate(), std::defer_lock);
    while (!lock.try_lock()) {
        engine::stop_();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return lock;
}

}  // namespace

AIModelEngine::AIModelEngine() = default;
AIModelEngine::~AIModelEngine() = default;

void AIModelEngine::newGame() {
    const auto lock = takeForMainThread();
    model_ = engine::AIModel::initAIModel();
}

std::optional<Judgement> AIModelEngine::judge(std::string_view positionText, int level) {
    const auto lock = takeForMainThread();
    if (!model_) model_ = engine::AIModel::initAIModel();
    if (model_->position(positionText) != 1) return std::nullopt;
    model_->setMyLevel(level);
    Judgement j;
    j.result = model_->CheckResult();
    j.ruling = engine::isrule();
    return j;
}

engine::Move90 AIModelEngine::search(std::string_view positionText, int level) {
    const std::lock_guard<Gate> lock(gate());
    if (!model_) model_ = engine::AIModel::initAIModel();
    if (model_->position(positionText) != 1) return engine::NO_MOVE90;
    model_->setMyLevel(level);
    return model_->golevel();
}

void AIModelEngine::stop() {
    engine::stop_();
}

}  // namespace match
