#pragma once

namespace app {
class Navigator;
}

namespace library {

// Registers the folder, collection and game lists under their class names.
void registerScenes(app::Navigator& navigator);

}  // namespace library
