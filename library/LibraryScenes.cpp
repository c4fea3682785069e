/*
 * Hands the navigator a creation function for each of the three library lists, under the scene
 * name that other code navigates by.
 */
#include "library/LibraryScenes.h"

#include "app/core/Navigator.h"
#include "app/core/SceneNames.h"
#include "library/CblMenu.h"
#include "library/CbrMenu.h"
#include "library/FolderMenu.h"

namespace library {

void registerScenes(app::Navigator& navigator) {
    navigator.add(app::scenes::kFolderMenu, &FolderMenu::createScene);
    navigator.add(app::scenes::kCblMenu, &CblMenu::createScene);
    navigator.add(app::scenes::kCbrMenu, &CbrMenu::createScene);
}

}  // namespace library
