#pragma once

#include <memory>
#include <vector>

#include "platform/core/Node.h"

namespace platform {

// A filled rectangle of its content size. Its colour's alpha becomes the node's opacity, so it
// fades like any other node; its colour and opacity are its fill's and do not cascade to its
// children unless switched on.
class LayerColor : public Node {
  public:
    static std::unique_ptr<LayerColor> create(Color4B color, Size size);

  protected:
    void draw(Renderer& renderer, const Affine& world, Color4B tint) override;
};

// Holds several layers and shows one of them at a time.
class LayerMultiplex : public Node {
  public:
    static std::unique_ptr<LayerMultiplex> create(std::vector<std::unique_ptr<Node>> layers);

    // Shows layer `index` and hides the others; an index out of range changes nothing.
    void switchTo(std::size_t index);
    std::size_t enabledIndex() const { return enabled_; }
    std::size_t layerCount() const { return layers_.size(); }
    // Null when out of range or when the layer has been removed since.
    Node* layer(std::size_t index) const;

  private:
    struct Entry {
        Node* node;
        std::weak_ptr<const void> lifetime;
    };
    std::vector<Entry> layers_;
    std::size_t enabled_ = 0;
};

}  // namespace platform
