#pragma once

#include <optional>
#include <string>

#include "app/core/Layout.h"
#include "platform/core/Node.h"

namespace app {

class AppContext;

// One button of a popup dialog: a background and a label picture, not touchable, under a
// clear touchable item that carries the tag.
struct DialogButton {
    std::string background;
    std::string label;
    int tag = 0;
};

// What a popup dialog shows: the title picture "dlgTtl<type>.png", a left and a right button
// and, when it has a tag, the close item in the top right corner.
struct DialogParts {
    int type = 0;
    DialogButton left;
    DialogButton right;
    std::optional<int> closeTag;
};

// The frame of the app's modal popup dialogs: a faint layer that swallows every touch, the
// dialog background at the centre, the title and the buttons. It builds its content when it
// enters the scene (with the scene scale stored then); a subclass handles the taps in
// buttonCallBack. The caller adds it to a scene, at the z-order its table gives.
class DialogFrame : public platform::Node {
  public:
    void onEnter() override;
    // Where the dialog's centre is and its scale, once it has entered.
    platform::Vec2 centre() const { return centre_; }
    float scale() const { return scale_; }
    // The dialog background's content size (unscaled).
    platform::Size backgroundSize() const { return backgroundSize_; }

  protected:
    DialogFrame(AppContext& ctx, DialogParts parts);
    AppContext& ctx() const { return ctx_; }
    virtual void buttonCallBack(platform::MenuItem& sender) = 0;

  private:
    void build();
    void addButton(platform::Menu& menu, const DialogButton& button, platform::Vec2 at);

    AppContext& ctx_;
    DialogParts parts_;
    bool built_ = false;
    platform::Vec2 centre_;
    float scale_ = 1;
    platform::Size backgroundSize_;
};

}  // namespace app
