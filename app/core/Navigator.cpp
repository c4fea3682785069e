/*
 * Keeps scene factories by name and makes scenes from them, with the placeholder as the answer
 * when no factory delivers.
 */
#include "app/core/Navigator.h"

#include "app/core/ComingSoon.h"
#include "app/core/SceneBase.h"

namespace app {

void Navigator::add(std::string_view name, Factory factory) {
    factories_.insert_or_assign(std::string(name), std::move(factory));
}

bool Navigator::has(std::string_view name) const {
    return factories_.find(name) != factories_.end();
}

std::vector<std::string> Navigator::names() const {
    // The names come out sorted, as the map orders them, not in the order of registration.
    std::vector<std::string> out;
    for (const auto& [name, factory] : factories_) out.push_back(name);
    return out;
}

std::unique_ptr<SceneBase> Navigator::make(std::string_view name, AppContext& ctx,
                                           std::string_view from) const {
    // An empty factory, or one that returns null, is treated like a name that was not registered.
    if (const auto it = factories_.find(name); it != factories_.end() && it->second) {
        if (auto scene = it->second(ctx)) return scene;
    }
    return ComingSoon::createScene(ctx, name, from);
}

}  // namespace app
