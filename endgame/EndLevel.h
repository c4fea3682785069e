#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "app/core/SceneBase.h"
#include "endgame/LevelList.h"
#include "endgame/Progress.h"
#include "endgame/ProgressSync.h"

namespace platform {
class Label;
class ListView;
}  // namespace platform

namespace endgame {

// The puzzles of the chosen collection, with a solved mark on each one this user has solved
// and the count of solved puzzles. The list comes from the server; the solved marks from the
// device's progress list, with the server's own record of the user's solves taken in (and the
// device's solves the server lacks sent to it), so both agree. The list keeps its scroll
// offset per collection ("endPosY1" ... "endPosY6"). A row opens the puzzle.
class EndLevel : public app::SceneBase {
  public:
    using SceneBase::SceneBase;
    static constexpr int kBackTag = 1;
    static constexpr int kRetryTag = 63;
    static constexpr int kExitTag = 64;
    // The stored offset that marks a list opened afresh (shown from its top).
    static constexpr float kFreshOffset = 1000;

    static std::unique_ptr<app::SceneBase> createScene(app::AppContext& ctx);
    std::string_view className() const override;

    // The stored scroll offset of this collection's list, or kFreshOffset.
    float getMyPos() const;
    void setMyPos(float offset);

  protected:
    void init() override;
    void onEnter() override;
    void buttonCallBack(platform::MenuItem& sender) override;
    void onBack() override;

  private:
    void getPageData();
    void onHttpRequestCompleted(const platform::HttpResponse& response);
    // Takes in the server's record of solves and queues what it lacks; the progress after.
    std::vector<bool> reconcile();
    void rebuildItemList(std::size_t row, bool solved);
    void labelRowsNearView();
    void showNotice(std::string_view text);
    void restorePosition();
    void saveCurrentPosition();
    void openRow(long index);
    void leaveTo(std::string_view scene);

    ProgressSync sync_{ctx().store(), ctx().api(), lifetime()};
    int collection_ = 0;
    LevelList list_;
    // The hints taken per puzzle, shown beside the solved marks.
    HintCounts hints_;
    platform::ListView* listView_ = nullptr;
    platform::Label* countLabel_ = nullptr;
    float rowScale_ = 1;
};

}  // namespace endgame
