#pragma once

#include <memory>

#include "match/MatchEngine.h"

namespace match {

// The engine games' engine: the search engine behind AIModel. Its state is process-wide, so
// every call holds one process-wide gate, the worker's search included. A main-thread call
// that finds the gate held by a search another game started (a scene on its way out, whose
// replacement is already being built) stops that search and waits for it, instead of
// touching the engine under it.
class AIModelEngine final : public MatchEngine {
  public:
    AIModelEngine();
    ~AIModelEngine() override;

    void newGame() override;
    std::optional<Judgement> judge(std::string_view positionText, int level) override;
    engine::Move90 search(std::string_view positionText, int level) override;
    void stop() override;

  private:
    std::unique_ptr<engine::AIModel> model_;
};

}  // namespace match
