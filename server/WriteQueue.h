#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "server/Database.h"

namespace server {

// The writes of many request threads, run together on one connection: whoever finds no batch
// under way takes every write waiting at that moment and runs them as one transaction, each in
// a savepoint of its own, with one commit for all. Under contention writers share commits
// instead of queueing for one each, and none of them sleeps in SQLite's busy handler behind
// another writer of this process.
class WriteQueue {
  public:
    // One write, inside the batch's transaction: false when it failed, which undoes its own
    // changes only (it reports why itself).
    using Write = std::function<bool(Database& db)>;
    using Report = std::function<void(std::string_view where, std::string_view cause)>;

    WriteQueue(std::string path, Report report)
        : path_(std::move(path)), report_(std::move(report)) {}

    // Runs `write` in the next batch; true when it succeeded and its batch was committed.
    bool run(std::string_view where, const Write& write);

  private:
    struct Pending {
        const Write* write = nullptr;
        std::string_view where;
        bool succeeded = false;
        bool committed = false;
        bool done = false;
    };
    void runBatch(const std::vector<Pending*>& batch);
    static bool takeWritersTurn(Database& db);
    Database* connection();

    std::string path_;
    Report report_;
    std::unique_ptr<Database> db_;  // the leading thread's only
    std::mutex mutex_;
    std::condition_variable finished_;
    std::vector<Pending*> waiting_;
    bool leading_ = false;
    std::chrono::steady_clock::time_point lastBatch_;
    static constexpr std::chrono::milliseconds kBusyGap{5};
    static constexpr std::chrono::microseconds kGather{1000};
};

}  // namespace server
