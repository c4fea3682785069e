#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace app {

class AppContext;
class SceneBase;

// Scene factories by class name. Each scene folder registers its scenes at start, so scenes
// of different folders open each other by name without linking to each other. A name nobody
// registered opens the placeholder scene, which says the feature is coming and goes back.
class Navigator {
  public:
    using Factory = std::function<std::unique_ptr<SceneBase>(AppContext&)>;

    // A later registration of the same name replaces the earlier one.
    void add(std::string_view name, Factory factory);
    bool has(std::string_view name) const;
    std::vector<std::string> names() const;
    // A new scene of that class; `from` is the class of the scene it replaces (where the
    // placeholder goes back to).
    std::unique_ptr<SceneBase> make(std::string_view name, AppContext& ctx,
                                    std::string_view from) const;

  private:
    std::map<std::string, Factory, std::less<>> factories_;
};

}  // namespace app
