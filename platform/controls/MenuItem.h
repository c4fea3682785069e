#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/controls/Pictures.h"
#include "platform/controls/Widget.h"
#include "platform/core/Node.h"

namespace platform {

// A button of a menu: the menu tracks the finger, the item shows its pressed state and runs
// its callback when the finger is lifted on it. Scenes tell their buttons apart by the tag.
class MenuItem : public Node {
  public:
    using Callback = std::function<void(MenuItem&)>;

    void setCallback(Callback callback) { callback_ = std::move(callback); }
    void setEnabled(bool enabled);
    bool isEnabled() const { return enabled_; }
    bool isSelected() const { return selected_; }

    // Called by the menu: the finger went down on (or slid onto) the item, left it, was lifted.
    virtual void selected();
    virtual void unselected();
    virtual void activate();

  protected:
    virtual void updateLook() {}

  private:
    Callback callback_;
    bool enabled_ = true;
    bool selected_ = false;
};

// An item drawn by up to three pictures (any nodes, usually sprites). Without a pressed
// picture the normal one darkens while pressed; without a disabled picture it greys out.
class MenuItemSprite : public MenuItem {
  public:
    static std::unique_ptr<MenuItemSprite> create(std::unique_ptr<Node> normal,
                                                  std::unique_ptr<Node> selected = nullptr,
                                                  std::unique_ptr<Node> disabled = nullptr,
                                                  Callback callback = nullptr);
    Node* normalImage() const { return normal_.get(); }
    Node* selectedImage() const { return selected_.get(); }
    Node* disabledImage() const { return disabled_.get(); }
    // Replaces the normal picture (scenes switch pictures, as a tick box does).
    void setNormalImage(std::unique_ptr<Node> image);

  protected:
    void updateLook() override;

  private:
    StateImage adopt(std::unique_ptr<Node> image);

    StateImage normal_;
    StateImage selected_;
    StateImage disabled_;
};

// A sprite item made from picture names: files or sheet frames. Missing pictures are left
// out; an item whose normal picture is missing has no size and takes no touches.
struct MenuItemImage {
    static std::unique_ptr<MenuItemSprite> create(Resources& res, std::string_view normal,
                                                  std::string_view selected = {},
                                                  std::string_view disabled = {},
                                                  MenuItem::Callback callback = nullptr,
                                                  PictureSource source = PictureSource::File);
};

// An item that is a text label; it swells a little while pressed.
class MenuItemLabel : public MenuItem {
  public:
    static std::unique_ptr<MenuItemLabel> create(std::unique_ptr<Node> label,
                                                 Callback callback = nullptr);
    Node* label() const { return label_; }
    void setDisabledColor(Color3B color) { disabledColor_ = color; }

  protected:
    void updateLook() override;
    void draw(Renderer& renderer, const Affine& world, Color4B tint) override;

  private:
    void fitToLabel();

    Node* label_ = nullptr;
    Color3B enabledColor_;
    Color3B disabledColor_{126, 126, 126};
};

// An item that steps through its sub-items on every tap (on/off switches) and then calls back.
class MenuItemToggle : public MenuItem {
  public:
    static std::unique_ptr<MenuItemToggle> create(std::vector<std::unique_ptr<MenuItem>> items,
                                                  Callback callback = nullptr);
    std::size_t selectedIndex() const { return index_; }
    void setSelectedIndex(std::size_t index);
    MenuItem* selectedItem() const;
    std::size_t itemCount() const { return items_.size(); }

    void selected() override;
    void unselected() override;
    void activate() override;

  protected:
    void updateLook() override;

  private:
    std::vector<MenuItem*> items_;
    std::size_t index_ = 0;
};

}  // namespace platform
