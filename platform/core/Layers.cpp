/*
 * Two nodes that build on the ordinary child tree. LayerColor fills its box with the tint it is
 * handed. LayerMultiplex owns its layers as children and keeps a list of pointers with lifetime
 * handles beside them, so an index stays valid after a layer is destroyed.
 */
#include "platform/core/Layers.h"

#include "platform/core/Renderer.h"

namespace platform {

std::unique_ptr<LayerColor> LayerColor::create(Color4B color, Size size) {
    auto layer = std::make_unique<LayerColor>();
    layer->setColor({color.r, color.g, color.b});
    layer->setOpacity(color.a);
    layer->setContentSize(size);
    // A grey veil at low opacity must not fade or grey the dialog placed on it.
    layer->setCascadeOpacityEnabled(false);
    layer->setCascadeColorEnabled(false);
    return layer;
}

void LayerColor::draw(Renderer& renderer, const Affine& world, Color4B tint) {
    renderer.fillRect(world, {{0, 0}, contentSize()}, tint);
}

std::unique_ptr<LayerMultiplex> LayerMultiplex::create(std::vector<std::unique_ptr<Node>> layers) {
    auto multiplex = std::make_unique<LayerMultiplex>();
    for (auto& layer : layers) {
        // addChild refuses a null layer or one that already has a parent; such a layer gets no
        // entry, and those after it take lower indices.
        if (Node* added = multiplex->addChild(std::move(layer))) {
            multiplex->layers_.push_back({added, added->lifetime()});
        }
    }
    multiplex->switchTo(0);
    return multiplex;
}

void LayerMultiplex::switchTo(std::size_t index) {
    if (index >= layers_.size()) return;
    enabled_ = index;
    for (std::size_t i = 0; i < layers_.size(); ++i) {
        if (Node* n = layer(i)) n->setVisible(i == index);
    }
}

Node* LayerMultiplex::layer(std::size_t index) const {
    // The handle is checked before the pointer is given out, since a destroyed layer leaves its
    // entry behind.
    if (index >= layers_.size() || layers_[index].lifetime.expired()) return nullptr;
    return layers_[index].node;
}

}  // namespace platform
