#pragma once

#include <memory>
#include <optional>
#include <string_view>

#include "endgame/HintMarks.h"
#include "endgame/HintSearch.h"
#include "endgame/LevelList.h"
#include "endgame/Outcome.h"
#include "endgame/ProgressSync.h"
#include "endgame/Puzzle.h"
#include "match/EngineGameScene.h"

namespace endgame {

// One puzzle played against the engine at level 6. The puzzle comes from the server; its FEN
// is read with the board's reader (a text that is no real position is refused with a message
// and the puzzle on the board stays), and the user plays the side to move. A win, or a draw
// where the puzzle allows one, solves it: the solve is recorded at once (on the device and for
// the server) and the dialog offers the next puzzle of the same collection. The draw button
// claims a draw. Replay starts the puzzle again; undo takes back the user's last move.
class EndGame : public match::EngineGameScene {
  public:
    using EngineGameScene::EngineGameScene;
    static constexpr int kBackTag = 1;
    static constexpr int kReplayTag = 3;
    static constexpr int kUndoTag = 4;
    static constexpr int kSoundTag = 5;
    static constexpr int kExitTag = 6;
    static constexpr int kDrawTag = 7;
    static constexpr int kHintTag = 8;
    static constexpr int kWinOkTag = 21;
    static constexpr int kWinNextTag = 22;
    static constexpr int kLossReplayTag = 23;
    static constexpr int kLossNextTag = 24;
    static constexpr int kDrawSolvedReplayTag = 25;
    static constexpr int kDrawSolvedNextTag = 26;
    static constexpr int kDrawFailedReplayTag = 27;
    static constexpr int kDrawFailedNextTag = 28;
    static constexpr int kRetryTag = 63;
    static constexpr int kExitAppTag = 64;
    static constexpr int kDialogZ = 2000;
    // The engine's level in every puzzle.
    static constexpr int kLevel = 6;

    static std::unique_ptr<app::SceneBase> createScene(app::AppContext& ctx);
    ~EndGame() override;
    std::string_view className() const override;
    // Also while the engine looks for a hint.
    bool isBusy() const override;

    const std::optional<Puzzle>& puzzle() const { return puzzle_; }

    // The two dialogs (EndDialogs.cpp): a game that ended, and a draw claim or a drawn game.
    void createFinalDlg(bool won, std::string_view why);
    void createDrawDlg(bool success, std::string_view why);

  protected:
    void init() override;
    void onEnter() override;
    void buttonCallBack(platform::MenuItem& sender) override;
    void onBack() override;
    void onGameEnd(const match::GameEnd& end) override;
    bool takesBoardTaps() const override;

  private:
    void buildButtons(platform::Vec2 bgAt, platform::Size bgSize, float boardHeight);

    // The hint (PuzzleHint.cpp): the engine's move for the user, shown on the board and not
    // played, counted for the puzzle.
    void buildHint(platform::Vec2 bgAt, float boardHeight);
    void askHint();
    void pollHint();
    void showHint(const board::Move& move);
    void cancelHint();

    // Asks for puzzle `id`; `next` when it is the next one of the collection.
    void getPageData(int id, bool next);
    void onHttpRequestCompleted(const platform::HttpResponse& response, int id, bool next);
    void NewRound();
    void showPuzzleLabels();
    // The puzzle after the one on show within its collection, or the word that there is none.
    void nextPuzzle();
    void goToNext();

    void onDrawButton();
    // Adds the puzzle on show to the progress list and sends it to the server.
    void setMyGameLevel();
    int puzzleCollection() const;
    void closeDialog();
    struct DialogLook;
    void openDialog(const DialogLook& look, std::string_view why);

    ProgressSync sync_{ctx().store(), ctx().api(), lifetime()};
    platform::Sprite* turn_ = nullptr;
    platform::Sprite* soundIndicator_ = nullptr;
    platform::Node* dialog_ = nullptr;

    std::unique_ptr<HintSearch> hint_;
    HintMarks* hintMarks_ = nullptr;
    platform::Label* hintLabel_ = nullptr;
    // The engine's position text the hint on show (or on its way) is for; empty: none.
    std::string hintFor_;

    std::optional<Puzzle> puzzle_;
    // The collection's list, asked for when the next puzzle is first wanted.
    std::optional<LevelList> collectionList_;
    // A puzzle or the collection's list is on its way: the board takes no moves.
    bool fetching_ = false;
    // The attempt has ended (its dialog was closed): the board shows how, and takes no moves
    // until replay, undo or the next puzzle.
    bool finished_ = false;
};

}  // namespace endgame
