#pragma once

#include <functional>
#include <memory>

#include "app/core/Layout.h"
#include "platform/core/Node.h"

namespace app {

class AppContext;

// "网络连接失败，请重试": the dialog a scene shows when a request got no answer. Retry hides
// it and repeats the request; exit ends the app. Built hidden, once per scene; while shown it
// takes every touch, so the scene under it cannot be used.
class NetFailDialog : public platform::Node {
  public:
    static constexpr int kZ = 200;

    // `retryTag` and `exitTag` are the two items' tags (the scene tables give them).
    static std::unique_ptr<NetFailDialog> create(AppContext& ctx, float scale, int retryTag,
                                                 int exitTag);

    // Shows the dialog; retry calls `retry` after hiding it.
    void show(std::function<void()> retry);
    void hide();
    bool isShown() const { return isVisible(); }

  private:
    explicit NetFailDialog(AppContext& ctx) : ctx_(ctx) {}
    void build(float scale, int retryTag, int exitTag);
    void onItem(platform::MenuItem& item);

    AppContext& ctx_;
    std::function<void()> retry_;
    int retryTag_ = 0;
};

}  // namespace app
