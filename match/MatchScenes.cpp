/*
 * Adds RobotGame's scene factory to the navigator under the name kRobotGame.
 */
#include "match/MatchScenes.h"

#include "app/core/Navigator.h"
#include "app/core/SceneNames.h"
#include "match/RobotGame.h"

namespace match {

void registerScenes(app::Navigator& navigator) {
    navigator.add(app::scenes::kRobotGame, &RobotGame::createScene);
}

}  // namespace match
