/*
 * Ties the scene names of this folder to the static createScene functions that build them, so that
 * callers can open a scene by name through the navigator without including its class.
 */
#include "app/AppScenes.h"

#include "app/DocumentScreen.h"
#include "app/LoginScene.h"
#include "app/MainMenu.h"
#include "app/MainTab.h"
#include "app/SplashScene.h"
#include "app/core/Navigator.h"
#include "app/core/SceneNames.h"

namespace app {

void registerScenes(Navigator& navigator) {
    navigator.add(scenes::kSplash, &SplashScene::createScene);
    navigator.add(scenes::kLogin, &LoginScene::createScene);
    navigator.add(scenes::kMainMenu, &MainMenu::createScene);
    navigator.add(scenes::kMainTab, &MainTab::createScene);
    navigator.add(scenes::kPolicy, &Policy::createScene);
    navigator.add(scenes::kAgreement, &Agreement::createScene);
}

}  // namespace app
