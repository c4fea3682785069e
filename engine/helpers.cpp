#include "engine/helpers.h"

#include <limits>

#include "engine/movegen.h"
#include "engine/picker.h"

namespace engine {

SearchHelpers::SearchHelpers(int count)
    : root_(std::make_unique<const PositionCopy>(PositionCopy::capture())),
      table_(_threadhash),
      bans_(*_threadbans),
      selective_(_selective),
      nodes_(std::make_unique<std::atomic<std::int64_t>[]>(static_cast<std::size_t>(count))) {
    threads_.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) threads_.emplace_back(&SearchHelpers::run, this, i);
}

SearchHelpers::~SearchHelpers() {
    stop_.store(1, std::memory_order_relaxed);
    for (std::thread& t : threads_) t.join();
}

std::int64_t SearchHelpers::nodes() const {
    std::int64_t total = 0;
    for (std::size_t i = 0; i < threads_.size(); ++i)
        total += nodes_[i].load(std::memory_order_relaxed);
    return total;
}

void SearchHelpers::run(int index) {
    root_->restore();
    use_hashtable(table_);
    _threadstop = &stop_;
    const auto history = std::make_unique<HistoryTable>();  // zero-filled
    _threadhistory = history.get();
    for (auto& killers : _killertable) killers = {0, 0};
    _threadbans = &bans_;
    _selective = selective_;
    // No budget of their own: a helper runs until the caller's search has ended.
    _searchmode = MODE_NODES;
    _nodesdest = std::numeric_limits<std::int64_t>::max();
    _distance = 0;
    _nodeson = 0;
    _mainnodeson = 0;
    _movescount = generate_moves(_moves.data(), GEN_ALL);
    _rootval = 0;
    // Every other helper runs one ply ahead, so that the threads do not all finish the same
    // iterations at the same moment and the deeper results reach the table early.
    tagLINE line;
    for (int depth = 1 + (index & 1); depth <= MAX_LINE; ++depth) {
        _depthon = depth;
        line.count = 0;
        search_root(depth, line);
        nodes_[static_cast<std::size_t>(index)].store(_nodeson, std::memory_order_relaxed);
        if (stop_.load(std::memory_order_relaxed) != 0 || line.count == 0) break;
    }
    _threadhistory = &_historytable;
    _threadstop = &_stopping;
    _threadbans = &_arybanmoves;
    use_hashtable(nullptr);
}

}  // namespace engine
