#pragma once

#include <memory>
#include <string>

#include "platform/controls/ListView.h"
#include "platform/controls/RadioButton.h"
#include "platform/controls/ScrollView.h"
#include "platform/controls/WebView.h"
#include "platform/core/Director.h"
#include "platform/core/Label.h"
#include "platform/core/Layers.h"
#include "platform/core/Scene.h"

namespace demo {

// A study-app screen built from every control: a tab bar of radio buttons switching a layer
// multiplex between a library list, an introduction in a scroll view, the privacy policy in a
// web view and an account page of menus.
class DemoScene : public platform::Scene {
  public:
    static std::unique_ptr<DemoScene> create(platform::Director& director);

    void showTab(int index);
    platform::ListView* library() const { return library_; }
    platform::ScrollView* introduction() const { return intro_; }
    platform::WebView* policy() const { return policy_; }
    void toast(const std::string& message);

  private:
    void build(platform::Director& director);
    std::unique_ptr<platform::Node> buildLibrary(platform::Resources& res);
    std::unique_ptr<platform::Node> buildIntroduction(platform::Resources& res);
    std::unique_ptr<platform::Node> buildPolicy(platform::Resources& res);
    std::unique_ptr<platform::Node> buildAccount(platform::Resources& res);
    void buildTabBar(platform::Resources& res);

    platform::Resources* res_ = nullptr;
    platform::Director* director_ = nullptr;
    platform::Label* title_ = nullptr;
    platform::LayerMultiplex* pages_ = nullptr;
    platform::RadioButtonGroup* tabs_ = nullptr;
    platform::ListView* library_ = nullptr;
    platform::ScrollView* intro_ = nullptr;
    platform::WebView* policy_ = nullptr;
};

}  // namespace demo
