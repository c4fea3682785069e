#include "server/WriteQueue.h"

#include <cstdint>
#include <thread>

namespace server {

bool WriteQueue::run(std::string_view where, const Write& write) {
    Pending mine;
    mine.write = &write;
    mine.where = where;
    std::unique_lock lock(mutex_);
    waiting_.push_back(&mine);
    while (!mine.done) {
        if (leading_) {
            finished_.wait(lock);
            continue;
        }
        leading_ = true;
        // Under load, wait a moment for more writes to share this commit.
        if (std::chrono::steady_clock::now() - lastBatch_ < kBusyGap) {
            lock.unlock();
            std::this_thread::sleep_for(kGather);
            lock.lock();
        }
        std::vector<Pending*> batch;
        batch.swap(waiting_);
        lock.unlock();
        runBatch(batch);
        lock.lock();
        for (Pending* p : batch) p->done = true;
        lastBatch_ = std::chrono::steady_clock::now();
        leading_ = false;
        finished_.notify_all();  // the done ones leave; one of the others leads next
    }
    return mine.committed;
}

Database* WriteQueue::connection() {
    if (!db_ || !db_->ok()) {
        db_ = std::make_unique<Database>(path_);
        if (db_->ok()) db_->leaveCheckpointsToOthers();
    }
    return db_->ok() ? db_.get() : nullptr;
}

// Servers sharing one PostgreSQL database run their batches one at a time, as SQLite's single
// writer does on its own. Each batch touches many rows in the order its requests came; two
// batches of different servers meeting on one user's rows in opposite orders deadlocked, and
// the database ended it by failing a write, which reached its client as a refusal.
bool WriteQueue::takeWritersTurn(Database& db) {
    if (db.dialect() != Dialect::Postgres) return true;
    constexpr std::int64_t kWritersLock = 0x54564C4E0003;
    return db.prepare("SELECT pg_advisory_xact_lock(?)").bind(kWritersLock).step();
}

void WriteQueue::runBatch(const std::vector<Pending*>& batch) {
    Database* db = connection();
    if (db == nullptr) {
        report_(batch.front()->where, db_->error());
    } else {
        Transaction tx(*db);
        if (!tx.began() || !takeWritersTurn(*db)) {
            report_(batch.front()->where, db->lastError());
        } else {
            for (Pending* p : batch) {
                if (!db->prepare("SAVEPOINT one").run()) {
                    report_(p->where, db->lastError());
                    continue;
                }
                p->succeeded = (*p->write)(*db);
                if (!p->succeeded) db->prepare("ROLLBACK TO one").run();
                db->prepare("RELEASE one").run();
            }
            const bool committed = tx.commit();
            if (!committed) report_(batch.front()->where, db->lastError());
            for (Pending* p : batch) p->committed = committed && p->succeeded;
        }
    }
}

}  // namespace server
