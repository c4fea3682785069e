#pragma once

// Records of our own making for the viewer's tests: a study game with alternatives and
// comments, and the same game with a move the rules refuse.
#include <initializer_list>
#include <memory>
#include <string>

#include "board/PositionText.h"
#include "records/RecordBuilder.h"

namespace viewer_test {

inline board::Move mv(const char* iccs) {
    return board::parseMove(iccs).value();
}

inline bool play(records::RecordBuilder& b, std::initializer_list<const char*> moves) {
    for (const char* m : moves)
        if (!b.play(mv(m))) return false;
    return true;
}

// The main line of the study game.
inline constexpr std::initializer_list<const char*> kStudyLine = {"h2e2", "h9g7", "h0g2",
                                                                  "i9h9", "i0h0", "b9c7"};

inline const std::string kFirstComment = "中炮开局";
// Long enough to need the comment panel's scroll view; its last words are a marker.
inline std::string longComment() {
    std::string text;
    for (int i = 0; i < 30; ++i) text += "黑方出车保持阵形的弹性，";
    return text + "全文到此。";
}

// kStudyLine; the first move has the alternatives b2e2 (with its own reply) and c3c4; the
// fourth move (i9h9) has the alternative c6c5; comments on moves 1 and 4.
inline std::unique_ptr<records::ChessModel> studyRecord() {
    records::RecordBuilder b;
    b.model().setTitle("研习对局");
    b.model().setEvent("对局研习示例");
    b.model().setRed("红方棋手");
    b.model().setBlack("黑方棋手");
    b.model().setResult(1);
    play(b, {"h2e2"});
    b.addComment(kFirstComment);
    b.beginVariation();
    play(b, {"b2e2", "b9c7"});
    b.endVariation();
    b.beginVariation();
    play(b, {"c3c4"});
    b.endVariation();
    play(b, {"h9g7", "h0g2", "i9h9"});
    b.addComment(longComment());
    b.beginVariation();
    play(b, {"c6c5"});
    b.endVariation();
    play(b, {"i0h0", "b9c7"});
    return b.finish();
}

// The study game whose move at `ply` (1 = the first) becomes a horse's jump straight ahead.
inline std::unique_ptr<records::ChessModel> refusedRecord(int ply) {
    auto doc = studyRecord();
    records::MoveNode* node = doc->getRoot();
    for (int i = 0; i < ply; ++i) node = node->getChild_first();
    node->setMove(records::makeRecordMove(7, 0, 7, 3));
    return doc;
}

}  // namespace viewer_test
