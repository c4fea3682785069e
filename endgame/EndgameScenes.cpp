/*
 * Adds the factories of the three endgame scenes to the navigator, under the same names that go()
 * is given to open them.
 */
#include "endgame/EndgameScenes.h"

#include "app/core/Navigator.h"
#include "app/core/SceneNames.h"
#include "endgame/EndGame.h"
#include "endgame/EndLevel.h"
#include "endgame/EndMenu.h"

namespace endgame {

void registerScenes(app::Navigator& navigator) {
    navigator.add(app::scenes::kEndMenu, &EndMenu::createScene);
    navigator.add(app::scenes::kEndLevel, &EndLevel::createScene);
    navigator.add(app::scenes::kEndGame, &EndGame::createScene);
}

}  // namespace endgame
