#pragma once

#include "platform/core/Resources.h"

namespace demo {

// Draws the demo's pictures in memory and registers them with the resources, so the demo runs
// without any asset files: "demo/piece.png" (a red disc with a ring), "demo/box.png" (a
// nine-slice box with rounded corners) and "demo/board.png" (a small board grid).
void addDemoPictures(platform::Resources& res);

}  // namespace demo
