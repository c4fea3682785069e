#pragma once

namespace app {

class Navigator;

// Registers the scenes of this folder: splash, login, main menu, the tab container and the
// two documents.
void registerScenes(Navigator& navigator);

}  // namespace app
