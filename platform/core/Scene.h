#pragma once

#include <memory>

#include "platform/core/Node.h"

namespace platform {

// The root of a screen. The director runs one scene at a time; a replaced scene is destroyed.
class Scene : public Node {
  public:
    static std::unique_ptr<Scene> create() { return std::make_unique<Scene>(); }

    Scene* asScene() override { return this; }
    Director* director() const { return director_; }

  private:
    friend class Director;
    Director* director_ = nullptr;
};

}  // namespace platform
