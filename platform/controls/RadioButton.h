#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/controls/Pictures.h"
#include "platform/controls/Widget.h"

namespace platform {

class RadioButtonGroup;

enum class RadioButtonEvent { Selected, Unselected };

// A button that stays selected: a tap on an unselected button selects it and reports it; a
// tap on a selected one does nothing. Drawn as a background picture with the selected picture
// over it while selected.
class RadioButton : public Widget {
  public:
    using EventListener = std::function<void(RadioButton&, RadioButtonEvent)>;

    RadioButton();
    ~RadioButton() override;
    static std::unique_ptr<RadioButton> create(std::unique_ptr<Node> background,
                                               std::unique_ptr<Node> selectedMark);
    static std::unique_ptr<RadioButton> create(Resources& res, std::string_view background,
                                               std::string_view selectedMark, PictureSource source);

    // Programmatic: no event is reported. Inside a group the others are unselected.
    void setSelected(bool selected);
    bool isSelected() const { return selected_; }
    void addEventListener(EventListener listener) { listeners_.push_back(std::move(listener)); }
    // The pictures swell by this fraction while pressed; 0 keeps them still.
    void setZoomScale(float zoom) { zoom_ = zoom; }

  protected:
    void onClicked() override;
    void onHighlightChanged(bool highlighted) override;
    void onEnabledChanged(bool enabled) override;

  private:
    friend class RadioButtonGroup;
    void applySelected(bool selected);
    void report(RadioButtonEvent event);

    StateImage background_;
    StateImage mark_;
    std::vector<EventListener> listeners_;
    RadioButtonGroup* group_ = nullptr;
    std::weak_ptr<const void> groupLife_;
    bool selected_ = false;
    float zoom_ = 0.1f;
};

// Keeps at most one of its buttons selected. It is a node so that it lives in the scene with
// the buttons; buttons that are destroyed simply drop out of it.
class RadioButtonGroup : public Node {
  public:
    using EventListener = std::function<void(RadioButton&, int index)>;

    ~RadioButtonGroup() override;
    static std::unique_ptr<RadioButtonGroup> create() {
        return std::make_unique<RadioButtonGroup>();
    }

    void addRadioButton(RadioButton* button);
    void removeRadioButton(RadioButton* button);
    std::size_t buttonCount() const;
    RadioButton* button(std::size_t index) const;
    // The selected button's index, or -1.
    int selectedIndex() const;
    // Programmatic selection; reports the event only when `notify` is set.
    void setSelectedButton(int index, bool notify = false);
    void addEventListener(EventListener listener) { listeners_.push_back(std::move(listener)); }
    // Whether a tap on the selected button may clear the selection (off by default).
    void setAllowedNoSelection(bool allowed) { allowNone_ = allowed; }
    bool allowedNoSelection() const { return allowNone_; }

  private:
    friend class RadioButton;
    struct Entry {
        RadioButton* button;
        std::weak_ptr<const void> life;
    };
    void prune() const;
    void select(RadioButton* button, bool notify);

    mutable std::vector<Entry> buttons_;
    std::vector<EventListener> listeners_;
    bool allowNone_ = false;
};

}  // namespace platform
