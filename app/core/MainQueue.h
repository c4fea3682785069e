#pragma once

#include <functional>
#include <mutex>
#include <vector>

namespace app {

// Work handed to the main thread from any thread (the host calls back on its own thread),
// run at the start of the next frame.
class MainQueue {
  public:
    void post(std::function<void()> task) {
        std::lock_guard lock(mutex_);
        tasks_.push_back(std::move(task));
    }
    // Runs what was posted before the call; tasks posted meanwhile wait for the next one.
    std::size_t drain() {
        std::vector<std::function<void()>> now;
        {
            std::lock_guard lock(mutex_);
            now.swap(tasks_);
        }
        for (auto& task : now)
            if (task) task();
        return now.size();
    }
    bool empty() const {
        std::lock_guard lock(mutex_);
        return tasks_.empty();
    }

  private:
    mutable std::mutex mutex_;
    std::vector<std::function<void()>> tasks_;
};

}  // namespace app
