#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/core/SceneBase.h"
#include "net/Answer.h"
#include "records/ChessModel.h"
#include "viewer/OpeningExplorer.h"
#include "viewer/RecordCursor.h"

namespace platform {
class Label;
class MenuItemSprite;
class Sprite;
}  // namespace platform

namespace app {
class BoardView;
}

namespace viewer {

class AnalysisView;
class CommentPanel;
class ExplorerPanel;
class FinalDialog;
class MorePanel;
class MoveLists;
class PositionAnalysis;

// The record viewer: one game of a collection of the server's library, replayed move by move
// with its alternatives and comments, played on at a steady pace, or studied with moves of the
// user's own (research). The game list hands it the collection, the game and the collection's
// size and title through the settings store; back returns to the game list.
class CbrGame : public app::SceneBase {
  public:
    // Button tags (the driver taps them by these numbers too).
    static constexpr int kRetryTag = 60;
    static constexpr int kExitTag = 61;
    static constexpr int kBackTag = 62;
    static constexpr int kMoreTag = 63;
    static constexpr int kPlayTag = 101;
    static constexpr int kPreviousTag = 102;
    static constexpr int kNextTag = 103;
    static constexpr int kListsTag = 104;
    static constexpr int kResearchTag = 105;
    static constexpr int kOpenNotesTag = 106;
    static constexpr int kCloseNotesTag = 107;
    static constexpr int kUndoAllTag = 108;
    static constexpr int kUndoOneTag = 109;
    static constexpr int kLeaveResearchTag = 110;
    static constexpr int kStopTag = 111;
    // Auto-play steps this often, in seconds.
    static constexpr float kAutoPlayInterval = 2.0f;

    // What the scene is doing; a button acts only in the modes its table names.
    enum class Mode { Browsing, Research, AutoPlay, Loading, FinalDialog, MorePanel };

    explicit CbrGame(app::AppContext& ctx);
    ~CbrGame() override;  // stops and joins the engine's analysis
    static std::unique_ptr<app::SceneBase> createScene(app::AppContext& ctx);
    std::string_view className() const override;
    const app::BoardProbe* boardProbe() const override;
    // While the engine's first look at a new position is not yet worth reading.
    bool isBusy() const override;
    void onEnter() override;

    Mode mode() const { return mode_; }

  protected:
    void init() override;
    void buttonCallBack(platform::MenuItem& sender) override;
    void onBack() override;

  private:
    void buildScreen();
    void buildBottomBar(float bgBottom);
    void buildPanels();
    void createMoreDlg();
    // The action of a more panel row: it runs while the panel shows, and closes it first.
    std::function<void()> moreRow(std::function<void()> action);
    void initFinalDlg();
    platform::MenuItemSprite* addNavButton(std::string_view frame, int tag, int slot,
                                           std::string_view name, bool shown);
    void showButton(int tag, bool shown);

    // The record.
    void gotoBoard(int gamePosition);
    void onHttpRequestCompleted(const platform::HttpResponse& response);
    void showRecord(std::unique_ptr<records::ChessModel> doc, const net::Answer& answer);
    void cannotShow(std::string_view why);
    void askMarkState();

    // Drawing.
    void ReDrawChesses();
    void reDrawCurrentPos();
    void afterStep();  // redraw, highlight, alternatives, counter
    void playSound(Input input);

    // Browsing.
    void stepNext();
    void stepPrevious();
    void selectedTrunkItemEvent(std::size_t row);
    void selectedVarItemEvent(std::size_t index);
    void sayRefusedMove();
    void jumpToStart();
    void jumpToEnd();
    void setNotesOpen(bool open);
    void setListsOpen(bool open);

    // Auto-play.
    void startAutoPlay();
    void delayCall();
    void stopAutoPlay();

    // Research.
    void enterResearch();
    bool onTouchBegan(const platform::Touch& touch);
    int back(bool all);
    void backOnestep() { back(false); }
    void leaveResearch();
    void showBrowsingButtons();

    // More panel and final dialog.
    void openMorePanel();
    void selectedItemEvent(std::size_t row);
    void toggleSound();
    void turnBoard();
    void sendMark();
    void onHttpLabelCompleted(const platform::HttpResponse& response);
    void showFinalDlg(int result);
    void hideFinalDlg();
    void finalButton(int tag);
    void otherGame(int gamePosition);

    // Study aids: the engine's analysis and the opening explorer (StudyAids.cpp).
    void buildStudyAids();
    void addStudyRows();
    // The board on show changed (a step, a jump, a research move, another record).
    void studyPositionChanged();
    void pollAnalysis();
    void toggleAnalysis();
    void setExplorerOpen(bool open);
    void askOpenings(const board::Position& position);
    void playExplorerMove(std::size_t row);
    void stopStudyAids();

    bool soundOn() const { return soundFlag_ == 0; }
    int collectionSize() const;

    // Settings read at start.
    int cblIndex_ = 0;
    int gamePosition_ = 0;
    int storedSize_ = 0;
    std::string mtitle_;
    int soundFlag_ = 0;
    int markFlag_ = 0;
    // The game whose mark the flag tells (a new game asks the server).
    int markedGame_ = 0;

    Mode mode_ = Mode::Loading;
    bool turned_ = false;
    bool notesOpen_ = false;
    int answeredSize_ = 0;  // the collection size of the last record answer
    bool refusalSaid_ = false;

    std::unique_ptr<records::ChessModel> doc_;
    std::unique_ptr<RecordCursor> cursor_;

    // Nodes the scene talks to.
    app::BoardView* board_ = nullptr;
    platform::Label* titleLine_ = nullptr;
    platform::Label* eventLine_ = nullptr;
    platform::Label* titleText_ = nullptr;
    platform::Label* gameCounter_ = nullptr;
    platform::Label* moveCounter_ = nullptr;
    platform::Label* redPlayer_ = nullptr;
    platform::Label* blackPlayer_ = nullptr;
    platform::Label* resultLabel_ = nullptr;
    platform::Node* messagePlate_ = nullptr;
    platform::Label* message_ = nullptr;
    platform::Sprite* commentSign_ = nullptr;
    platform::Sprite* alternativesSign_ = nullptr;
    platform::Sprite* listsState_ = nullptr;
    platform::Menu* menu_ = nullptr;
    platform::MenuItemSprite* openNotes_ = nullptr;
    platform::MenuItemSprite* closeNotes_ = nullptr;
    CommentPanel* notes_ = nullptr;
    MoveLists* lists_ = nullptr;
    MorePanel* more_ = nullptr;
    FinalDialog* final_ = nullptr;
    std::size_t soundRow_ = 0;
    std::size_t markRow_ = 0;

    // Study aids.
    bool analysisOn_ = false;
    std::unique_ptr<PositionAnalysis> analysis_;
    AnalysisView* analysisView_ = nullptr;
    int shownDepth_ = -1;  // the depth of the report on show, -1: none yet
    std::vector<int> shownLine_;
    OpeningExplorer explorer_;
    ExplorerPanel* explorerPanel_ = nullptr;
    std::size_t analysisRow_ = 0;
    std::size_t explorerRow_ = 0;
    // The widths texts may take on screen.
    float titleLineWidth_ = 0;
    float lineWidth_ = 0;
    float redWidth_ = 0;
    float blackWidth_ = 0;
    float topBarY_ = 0;
    float topBarHeight_ = 0;
    float navY_ = 0;
    float navSlotWidth_ = 0;
};

}  // namespace viewer
