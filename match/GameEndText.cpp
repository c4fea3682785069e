/*
 * Chooses the Chinese sentence for a finished game: draws are worded by reason alone, wins name
 * the loser as seen by the user.
 */
#include "match/GameEndText.h"

namespace match {

std::string endMessage(const GameEnd& end, int userSide) {
    if (!end.winner) {
        switch (end.reason) {
            case EndReason::Repetition:
                return "同一局面重复五次，判和";
            case EndReason::NoAttackers:
                return "双方都已没有进攻棋子，判和";
            case EndReason::QuietMoves:
                return "连续一百步没有吃子，判和";
            default:
                return "和棋";
        }
    }
    // The loser is whoever did not win: with userSide 0 and winner 1, a checkmate reads "你被将死".
    const std::string loser = *end.winner == userSide ? "电脑" : "你";
    switch (end.reason) {
        case EndReason::Checkmate:
            return loser + "被将死";
        case EndReason::Stalemate:
            return loser + "无子可走，困毙";
        case EndReason::PerpetualCheck:
            return loser + "长将，判负";
        case EndReason::PerpetualChase:
            return loser + "长捉，判负";
        default:
            return loser + "负";
    }
}

}  // namespace match
