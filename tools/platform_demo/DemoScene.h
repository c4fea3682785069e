#pragma once

#include <memory>

#include "platform/core/Director.h"
#include "platform/core/Scene.h"

namespace demo {

// One screen that uses each part of the platform core: file sprites, a nine-slice box, a CJK
// label, a colour layer, an action sequence, a scheduled tick, touches and the back key.
class DemoScene : public platform::Scene {
  public:
    static std::unique_ptr<DemoScene> createScene(platform::Director& director);

  private:
    bool init(platform::Director& director);
    void showToast(const char* text);
    void onKeyReleased(int keyCode);

    platform::Director* director_ = nullptr;
    platform::Node* piece_ = nullptr;
    int taps_ = 0;
};

}  // namespace demo
