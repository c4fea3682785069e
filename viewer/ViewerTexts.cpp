/*
 * Builds Chinese wording from a result code or move number.
 */
#include "viewer/ViewerTexts.h"

namespace viewer::texts {

std::string_view result(int result) {
    switch (result) {
        case 0:
            return "未知";
        case 1:
            return "红胜";
        case 2:
            return "黑胜";
        case 3:
            return "和局";
        // Negative codes land here too.
        default:
            return "其它";
    }
}

std::string refusedMove(std::size_t ply) {
    // Printed without an offset: 12 gives 第12步.
    return "第" + std::to_string(ply) + "步不合规则，棋谱到此为止";
}

}  // namespace viewer::texts
