#pragma once

#include <set>

#include "app/core/SceneBase.h"

namespace endgame {

// What the three endgame scenes share: the collection chosen, and the user's progress kept in
// step with the server. A solve is written to the device's progress list at once and sent to
// the server; until the server confirms it the puzzle's id waits in a list of unsent solves,
// which every endgame scene sends again when it opens. So a solve made while the server was
// out of reach is not lost, and reaches the server on a later visit.
class EndgameScene : public app::SceneBase {
  public:
    using SceneBase::SceneBase;
    void onEnter() override;

  protected:
    // The collection chosen in the collections menu ("endGamePid"), 0 when none.
    int collection() const;
    // Records a solved puzzle: the progress entry (collection, level) on the device, and its
    // id for the server.
    void recordSolved(int collection, int level, int id);
    // Queues ids the server lacks (the level list found them solved on the device only).
    void queueForServer(const std::vector<int>& ids);
    // Sends every queued id the server has not confirmed and that is not on its way already.
    void sendUnsent();

  private:
    void onSent(int id, const platform::HttpResponse& response);

    std::set<int> inFlight_;
};

}  // namespace endgame
