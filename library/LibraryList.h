#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/core/SceneBase.h"
#include "library/ListPaging.h"
#include "net/Answer.h"
#include "platform/controls/ScrollView.h"
#include "platform/controls/TtfTextMeasure.h"

namespace platform {
class Label;
class ListView;
}  // namespace platform

namespace library {

// What the folder, collection and game lists share: the top bar with the title and the back
// button, one scrolling list of rows under a decoration, the network failure dialog, a
// notice in place of an empty list (with a button to ask again), and the scroll position
// kept in the settings store between visits.
//
// A list may hold thousands of rows. Every row is a clear button of the row's size, so a tap
// anywhere on it selects it; what it shows (pictures, texts) is built only while it is near
// the view and dropped when it leaves, and a row away from the view is not drawn, so the texts
// of rows nobody sees are never made and scrolling costs about the same however long the list.
class LibraryList : public app::SceneBase {
  public:
    static constexpr int kBackTag = 62;
    static constexpr int kRetryTag = 63;
    static constexpr int kExitTag = 64;
    static constexpr int kReloadTag = 65;

    // The notice texts: no rows, an answer that was not a list, the first page on its way.
    static constexpr std::string_view kEmptyText = "暂无数据";
    static constexpr std::string_view kRefusedText = "列表暂时无法读取";
    static constexpr std::string_view kLoadingText = "正在读取…";
    static constexpr std::string_view kMoreRefusedText = "后面的内容暂时无法读取";

  protected:
    LibraryList(app::AppContext& ctx, std::string_view scrollKey);

    // The pattern's build: background, top bar, title (addTitle), back button, list with its
    // decoration, the notice; then the subclass reads what it lists and the first request goes
    // out (requestFirst) when the scene enters.
    void init() override;
    void onEnter() override;
    void buttonCallBack(platform::MenuItem& sender) override;

    // --- what each list gives -----------------------------------------------------------
    // The sheets the scene loads; the folder and collection lists add the buttons' sheet.
    virtual bool usesButtonSheet() const { return true; }
    // The title on the top bar (its centre and scaled size); returns the title's height on
    // screen (y), where the back button goes too.
    virtual float addTitle(platform::Vec2 barCentre, platform::Size barSize) = 0;
    // Sends the first request; again from the reload button.
    virtual void requestFirst() = 0;
    // Builds what row `row` shows into `content`, an empty node of the row's size.
    virtual void fillRow(platform::Node& content, int row) = 0;
    // A tap on row `row` ended on it.
    virtual void onRowChosen(int row) = 0;
    // After rows were appended or the list scrolled: a paged list may ask for more.
    virtual void afterScroll() {}

    // --- for the lists ------------------------------------------------------------------
    float s() const { return s_; }
    platform::Size rowSize() const { return rowSize_; }
    platform::ListView& list() const { return *list_; }
    int rowCount() const { return rows_; }
    // Appends `count` rows (built as they come near the view).
    void appendRows(int count);

    // Sends a list request: the shared client is discarded when its answer comes, no answer
    // opens the failure dialog (retry sends the same request again), an answer goes to
    // `handler` as read.
    void sendListRequest(net::ApiRequest request, std::function<void(const net::Answer&)> handler);

    // The notice over the list: a text and, when `reload`, the button that asks again.
    void showNotice(std::string_view text, bool reload);
    void hideNotice();

    // How far down the list is scrolled, and its measures now.
    float scrolled() const;
    ListGeometry geometry() const;
    // The scroll position the list must return to, while it still has to (the saved one).
    std::optional<float> restoreTarget() const { return restoreTarget_; }
    // Goes to the saved position now if the list is long enough (or can grow no more);
    // true once done.
    bool restoreIfReady(bool listComplete);
    // Writes the position now (a row was chosen, or the list came to rest).
    void saveScroll();

    // A text that fits a width: drawn smaller, down to four fifths of its size, and then cut
    // with "…". Measured before anything is drawn, so a row's text is rendered once.
    struct Fitted {
        std::string text;
        float size = 0;
    };
    static Fitted fit(const platform::TtfTextMeasure& measure, std::string_view text, float size,
                      float width);
    // A label of the system font at `size` points before the scene scale, no wider than
    // `width` (0: as wide as it is), black unless said.
    platform::Label* addText(platform::Node& parent, std::string_view text, float size,
                             platform::Vec2 at, platform::Vec2 anchor, float width = 0,
                             platform::Color4B colour = {0, 0, 0, 255});

  private:
    void buildList(const app::VisibleArea& area, float barBottom, float listHeight);
    void buildNotice(platform::Vec2 centre);
    void onSelection(int item, bool ended);
    void onScrollEvent(platform::ScrollEvent event);
    // Builds the rows near the view and drops those far from it.
    void refreshRows();
    platform::Node* rowItem(int row) const;

    std::string scrollKey_;
    std::unique_ptr<platform::TtfTextMeasure> measure_;  // the system font's
    float s_ = 1;
    platform::Size rowSize_;
    float headHeight_ = 0;
    platform::ListView* list_ = nullptr;
    platform::Node* notice_ = nullptr;
    platform::Label* noticeText_ = nullptr;
    platform::Node* reload_ = nullptr;
    int rows_ = 0;
    // The rows that show something now (a few screens' worth), and a flag per row.
    std::vector<int> builtRows_;
    std::vector<bool> isBuilt_;
    int pressedRow_ = -1;
    std::optional<float> restoreTarget_;
    bool started_ = false;
};

}  // namespace library
