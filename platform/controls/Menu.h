#pragma once

#include <memory>

#include "platform/controls/MenuItem.h"
#include "platform/core/Node.h"

namespace platform {

// Holds menu items and routes touches to them: the top-most shown, enabled item under the
// finger is pressed; sliding moves the press to the item now under the finger; lifting the
// finger on an item activates it. A touch that starts on no item, or on a disabled one, is
// left to whatever lies below. The menu swallows the touches it takes unless told otherwise.
class Menu : public Node {
  public:
    Menu();
    static std::unique_ptr<Menu> create() { return std::make_unique<Menu>(); }

    MenuItem* addItem(std::unique_ptr<MenuItem> item, int zOrder = 0);
    template <class T>
    T* addItem(std::unique_ptr<T> item, int zOrder = 0) {
        return static_cast<T*>(addItem(std::unique_ptr<MenuItem>(std::move(item)), zOrder));
    }

    void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isEnabled() const { return enabled_; }
    void setSwallowTouches(bool swallow);
    MenuItem* pressedItem() const { return livePressed(); }

  private:
    MenuItem* itemAt(Vec2 world) const;
    bool began(const Touch& touch);
    void moved(const Touch& touch);
    void ended(const Touch& touch, bool cancelled);
    void cancelPress();
    // The pressed item if it still exists and still belongs to this menu.
    MenuItem* livePressed() const;
    void press(MenuItem* item);

    MenuItem* pressed_ = nullptr;
    std::weak_ptr<const void> pressedLife_;
    bool tracking_ = false;
    bool cancelled_ = false;
    bool enabled_ = true;
};

}  // namespace platform
