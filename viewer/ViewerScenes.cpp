/*
 * Registers the CBR game's factory under its scene name with the navigator.
 */
#include "app/core/Navigator.h"
#include "app/core/SceneNames.h"
#include "viewer/CbrGame.h"

namespace viewer {

void registerScenes(app::Navigator& navigator) {
    navigator.add(app::scenes::kCbrGame, &CbrGame::createScene);
}

}  // namespace viewer
