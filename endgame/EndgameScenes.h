#pragma once

namespace app {
class Navigator;
}

namespace endgame {

// Registers the collections menu, the level list and the play scene with the app.
void registerScenes(app::Navigator& navigator);

}  // namespace endgame
