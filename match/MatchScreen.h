#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "match/MatchView.h"

namespace app {
class BoardView;
}
namespace platform {
class Node;
class Resources;
class SoundPlayer;
class Sprite;
}  // namespace platform

namespace match {

// What every engine-game scene shows for its controller: the board view, the turn indicator,
// the thinking sprite and the move sounds. The result and the engine's trouble are the scene's
// own; it hands over what to do with them.
class MatchScreen final : public MatchView {
  public:
    static constexpr std::string_view kRedTurnFrame = "btnMarshal.png";
    static constexpr std::string_view kBlackTurnFrame = "btnadmiral.png";

    struct Parts {
        platform::Resources& res;
        platform::SoundPlayer& sound;
        app::BoardView& board;
        platform::Sprite& turn;  // shows the general of the side to move
        platform::Node& thinking;
        std::function<void(const GameEnd&)> onResult;
        std::function<void(std::string_view)> onTrouble;
    };
    explicit MatchScreen(Parts parts);

    // The sound files, decoded before the first move needs them.
    static std::string_view soundFile(MoveSound sound);
    void preloadSounds();

    void showPosition(const board::BoardGrid& grid, int sideToMove) override;
    void showMarkers(const Markers& markers) override;
    void showTurn(int sideToMove) override;
    void showThinking(bool thinking) override;
    void playSound(MoveSound sound) override;
    void showResult(const GameEnd& end) override;
    void showEngineTrouble(std::string_view message) override;
    void log(std::string_view line) override;

  private:
    Parts parts_;
};

}  // namespace match
