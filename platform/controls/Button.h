#pragma once

#include <memory>

#include "platform/controls/Pictures.h"
#include "platform/controls/Widget.h"

namespace platform {

// A rectangle that reacts to touches. As a container (touch off by default) it gives rows and
// panels a size and an optional solid background; scenes put pictures and labels in it.
class Layout : public Widget {
  public:
    Layout() { setTouchEnabled(false); }
    static std::unique_ptr<Layout> create(Size size = {});

    void setBackGroundColorType(BackgroundType type) { backgroundType_ = type; }
    void setBackGroundColor(Color3B color) { backgroundColor_ = color; }
    void setBackGroundColorOpacity(std::uint8_t opacity) { backgroundOpacity_ = opacity; }

  protected:
    void draw(Renderer& renderer, const Affine& world, Color4B tint) override;

  private:
    BackgroundType backgroundType_ = BackgroundType::None;
    Color3B backgroundColor_{255, 255, 255};
    std::uint8_t backgroundOpacity_ = 255;
};

// A pressable button: up to three pictures (normal, pressed, disabled; any nodes, stretched
// to the button's size when nine-slice scaling is on), an optional title node on top, and
// click events. A button without pictures is an invisible touch area, as list rows use.
class Button : public Widget {
  public:
    Button();
    static std::unique_ptr<Button> create(std::unique_ptr<Node> normal = nullptr,
                                          std::unique_ptr<Node> pressed = nullptr,
                                          std::unique_ptr<Node> disabled = nullptr);
    static std::unique_ptr<Button> create(Resources& res, std::string_view normal,
                                          std::string_view pressed, std::string_view disabled,
                                          PictureSource source);

    // With nine-slice scaling on, the content size is set by the caller and the pictures
    // follow it; off, the button takes its normal picture's size.
    void setScale9Enabled(bool enabled);
    void setContentSize(Size size) override;
    void setTitle(std::unique_ptr<Node> title);
    Node* title() const { return title_; }
    // Without a pressed picture the button shrinks by this fraction while pressed.
    void setZoomScale(float zoom) { zoom_ = zoom; }

  protected:
    void onHighlightChanged(bool highlighted) override;
    void onEnabledChanged(bool enabled) override;

  private:
    StateImage adopt(std::unique_ptr<Node> image);
    void fitImages();
    void updateLook();

    StateImage normal_;
    StateImage pressed_;
    StateImage disabled_;
    Node* title_ = nullptr;
    bool scale9_ = false;
    float zoom_ = 0.05f;
};

}  // namespace platform
