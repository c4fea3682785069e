#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/controls/ScrollView.h"

namespace platform {

enum class ListViewEvent {
    SelectionStart,  // a finger went down on an item's button
    SelectionEnd,    // ...and was lifted on the same item without dragging the list
};

enum class ListGravity { Left, CenterHorizontal, Right };

// A vertical scroll view whose content is a column of items, top to bottom. Items are any
// nodes; an item takes part in selection through a touchable widget or menu inside it, so an
// item without one (a decoration row) cannot be selected. A drag that starts on an item
// scrolls the list and never selects.
class ListView : public ScrollView {
  public:
    using SelectionListener = std::function<void(ListView&, ListViewEvent)>;

    ListView();
    static std::unique_ptr<ListView> create() { return std::make_unique<ListView>(); }

    Node* pushBackCustomItem(std::unique_ptr<Node> item);
    Node* insertCustomItem(std::unique_ptr<Node> item, std::size_t index);
    template <class T>
    T* pushBackCustomItem(std::unique_ptr<T> item) {
        return static_cast<T*>(pushBackCustomItem(std::unique_ptr<Node>(std::move(item))));
    }
    void removeItem(std::size_t index);
    void removeLastItem();
    void removeAllItems();
    Node* getItem(std::size_t index) const;
    std::size_t itemCount() const { return items_.size(); }
    // The index of an item, or -1.
    long getIndex(const Node* item) const;

    void setItemsMargin(float margin);
    float itemsMargin() const { return margin_; }
    void setTopPadding(float padding);
    void setBottomPadding(float padding);
    void setGravity(ListGravity gravity);

    // The item of the last selection start, or -1.
    long getCurSelectedIndex() const { return selected_; }
    void addSelectionListener(SelectionListener listener);

    // Places item `index` so that its point `itemAnchor` (0..1 of its size) lies at
    // `viewAnchor` (0..1 of the view, y up), as far as the scroll range allows; (0.5, 0.5) for
    // both centres it.
    void jumpToItem(std::size_t index, Vec2 viewAnchor, Vec2 itemAnchor);
    void scrollToItem(std::size_t index, Vec2 viewAnchor, Vec2 itemAnchor, float seconds);

    // Lays the items out now (also done before every frame and every query).
    void refreshView();

  protected:
    void prepareLayout() override;
    void onContentTouch(TouchPhase phase, const Touch& touch, Node& claimant,
                        bool dragged) override;

  private:
    long itemIndexOf(const Node& descendant) const;
    Vec2 offsetForItem(std::size_t index, Vec2 viewAnchor, Vec2 itemAnchor);

    std::vector<Node*> items_;
    std::vector<SelectionListener> selectionListeners_;
    float margin_ = 0;
    float topPadding_ = 0;
    float bottomPadding_ = 0;
    ListGravity gravity_ = ListGravity::CenterHorizontal;
    long selected_ = -1;
    long pressedItem_ = -1;
    bool dirty_ = true;
    bool laying_ = false;
    // Sizes the last layout used; an item resized afterwards triggers a new layout.
    std::vector<Size> laidSizes_;
};

}  // namespace platform
