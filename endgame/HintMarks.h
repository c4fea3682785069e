#pragma once

#include <memory>

#include "board/BoardGrid.h"
#include "platform/core/Node.h"

namespace platform {
class LayerColor;
class Resources;
class Sprite;
}  // namespace platform

namespace app {
class BoardGeometry;
}

namespace endgame {

// A hint on the board: a ring on the piece to move, another on its target and an arrow
// between them, over the pieces; the move itself is not played. It follows a turned board,
// as it is placed through the board's geometry.
class HintMarks : public platform::Node {
  public:
    static std::unique_ptr<HintMarks> create(platform::Resources& res);

    void show(const board::Move& move, const app::BoardGeometry& geometry);
    void clear() { setVisible(false); }
    bool shown() const { return isVisible(); }

  private:
    explicit HintMarks(platform::Resources& res) : res_(res) {}
    void build();

    platform::Resources& res_;
    platform::Sprite* from_ = nullptr;
    platform::Sprite* to_ = nullptr;
    platform::LayerColor* shaft_ = nullptr;
    platform::Sprite* head_ = nullptr;
};

}  // namespace endgame
