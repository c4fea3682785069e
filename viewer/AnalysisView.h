#pragma once

#include <memory>
#include <string_view>

#include "board/PositionText.h"
#include "engine/Analysis.h"
#include "platform/core/Node.h"

namespace platform {
class Label;
class LayerColor;
class Resources;
}  // namespace platform

namespace viewer {

// What the viewer shows of the engine's analysis: an evaluation bar beside the board (red's
// part from red's side of the board, so it follows a turned board) and two lines under it, the
// depth with the score for red, and the best line in Chinese notation.
class AnalysisView : public platform::Node {
  public:
    // `board`: where the board picture is, in the parent's coordinates; the lines take
    // `textWidth` centred under it; s the scene scale.
    static std::unique_ptr<AnalysisView> create(platform::Resources& res, platform::Rect board,
                                                float textWidth, float s);

    // The latest report about `position` (an empty one: the search has only begun).
    void show(const engine::AnalysisReport& report, const board::Position& position);
    void setTurned(bool turned);

  private:
    AnalysisView(platform::Resources& res, float s) : res_(res), s_(s) {}
    void build(platform::Rect board, float textWidth);
    void setShare(double red);
    void setText(platform::Label& label, std::string_view text);

    platform::Resources& res_;
    float s_;
    float textWidth_ = 0;
    float barHeight_ = 0;
    double share_ = 0.5;
    bool turned_ = false;
    platform::LayerColor* red_ = nullptr;
    platform::Label* score_ = nullptr;
    platform::Label* line_ = nullptr;
};

}  // namespace viewer
