#pragma once

namespace app {
class Navigator;
}

namespace match {

// Registers the computer game scene.
void registerScenes(app::Navigator& navigator);

}  // namespace match
