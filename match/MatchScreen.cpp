/*
 * Turns the controller's calls into updates of the board view, turn sprite, thinking node and
 * sound player, all held by reference, so they must outlive this object. Results and engine
 * trouble go to the scene's callbacks instead.
 */
#include "match/MatchScreen.h"

#include "app/board/BoardView.h"
#include "platform/audio/SoundPlayer.h"
#include "platform/core/Log.h"
#include "platform/core/Sprite.h"

namespace match {
namespace {

// An empty marker stays empty, so a selected piece reaches the board view with a destination and
// no origin.
std::optional<app::Cell> toView(const std::optional<board::Cell>& cell) {
    if (!cell) return std::nullopt;
    return app::Cell{cell->col, cell->row};
}

}  // namespace

MatchScreen::MatchScreen(Parts parts) : parts_(std::move(parts)) {}

std::string_view MatchScreen::soundFile(MoveSound sound) {
    switch (sound) {
        case MoveSound::Go:
            return "raw/go.wav";
        case MoveSound::Eat:
            return "raw/eat.wav";
        case MoveSound::Danger:
            return "raw/danger.wav";
    }
    // Reached only by a value outside the enum, as the switch covers all three sounds.
    return "raw/go.wav";
}

void MatchScreen::preloadSounds() {
    // Takes its paths from soundFile, as playSound does, so the two cannot differ.
    for (const MoveSound s : {MoveSound::Go, MoveSound::Eat, MoveSound::Danger})
        parts_.sound.preload(soundFile(s));
}

void MatchScreen::showPosition(const board::BoardGrid& grid, int sideToMove) {
    parts_.board.showPosition(grid, sideToMove);
}

void MatchScreen::showMarkers(const Markers& markers) {
    parts_.board.setMarkers({toView(markers.origin), toView(markers.destination)});
}

void MatchScreen::showTurn(int sideToMove) {
    parts_.turn.setSpriteFrame(parts_.res,
                               sideToMove == board::kBlack ? kBlackTurnFrame : kRedTurnFrame);
    parts_.board.setSideToMove(sideToMove);
}

void MatchScreen::showThinking(bool thinking) {
    parts_.thinking.setVisible(thinking);
}

void MatchScreen::playSound(MoveSound sound) {
    parts_.sound.play(soundFile(sound));
}

void MatchScreen::showResult(const GameEnd& end) {
    // Calling an empty std::function throws, so the test lets a scene leave the callback unset.
    if (parts_.onResult) parts_.onResult(end);
}

void MatchScreen::showEngineTrouble(std::string_view message) {
    if (parts_.onTrouble) parts_.onTrouble(message);
}

void MatchScreen::log(std::string_view line) {
    platform::logWarning("match", line);
}

}  // namespace match
