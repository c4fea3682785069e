#pragma once

#include <memory>
#include <set>
#include <vector>

namespace net {
class ServerApi;
}
namespace platform {
class KeyValueStore;
struct HttpResponse;
}  // namespace platform

namespace endgame {

// The user's progress kept in step with the server, for the endgame scenes. A solve is written
// to the device's progress list ("gameStr") at once and sent to the server; until the server
// confirms it, the puzzle's id waits in the list of unsent solves ("endUnsent"), which every
// endgame scene sends again when it opens. So a solve made while the server was out of reach is
// not lost, and reaches the server on a later visit. Answers are heard only while `owner` (the
// scene's lifetime) lives.
class ProgressSync {
  public:
    ProgressSync(platform::KeyValueStore& store, const net::ServerApi& api,
                 std::weak_ptr<const void> owner)
        : store_(store), api_(api), owner_(std::move(owner)) {}

    // Records a solved puzzle: the progress entry (collection, level) on the device, and its
    // id for the server.
    void recordSolved(int collection, int level, int id);
    // Queues ids the server lacks (the level list found them solved on the device only).
    void queueForServer(const std::vector<int>& ids);
    // Sends every queued id the server has not confirmed and that is not on its way already.
    void sendUnsent();

  private:
    void onSent(int id, const platform::HttpResponse& response);

    platform::KeyValueStore& store_;
    const net::ServerApi& api_;
    std::weak_ptr<const void> owner_;
    std::set<int> inFlight_;
};

// The collection chosen in the collections menu ("endGamePid"), 0 when none.
int chosenCollection(const platform::KeyValueStore& store);

}  // namespace endgame
