#pragma once

namespace app {

class Navigator;

// Registers the scenes of every scene folder the program is built with (generated).
void registerAllScenes(Navigator& navigator);

}  // namespace app
