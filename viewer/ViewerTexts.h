#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// What the viewer says, in one place.
namespace viewer::texts {

// The result line and the result of a record document.
std::string_view result(int result);

// A recorded move the rules refuse ends the line; `ply` counts moves from the start.
std::string refusedMove(std::size_t ply);

inline constexpr std::string_view kResearchTitle = "研 究";
inline constexpr std::string_view kMarked = "已标记此局！";
inline constexpr std::string_view kUnmarked = "已删除标记！";
// An answer without a record the viewer can show (the game list is where to go next).
inline constexpr std::string_view kNoRecord = "未能打开这局棋谱，请返回重选";
inline constexpr std::string_view kUnreadableRecord = "棋谱数据有误，无法打开";
inline constexpr std::string_view kNoBoard = "棋谱缺少完整的棋盘，无法打开";
// An answer for another game (previous or next) that did not bring it.
inline constexpr std::string_view kOtherGameFailed = "未能打开那局棋谱，仍显示本局";

}  // namespace viewer::texts
