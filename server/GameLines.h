#pragma once

#include <string>
#include <string_view>

// The two lines a game is listed under: what was played (event and date) and who played
// whom with what result. The seed data writes them many ways (dates as "2001/2/10",
// "20070906" or "1999年8月20日-25日", names padded with full-width blanks, an event given
// twice over); the import writes every game the same way.
namespace server {

// A date as "1984年4月10日", "2001年2月" or "2001年"; empty when the text holds no date
// that can be read without guessing (two-digit years, day and month that could be swapped
// keep only the year).
std::string readableDate(std::string_view raw);

// Blanks (full-width ones and "&nbsp;" too) as single blanks, none at the ends, and a text
// written twice over ("A A") once.
std::string tidyText(std::string_view text);

// The event, then the date unless the event already says it.
std::string eventLine(std::string_view event, std::string_view date);

// The tournament a game belongs to, for shelving: the event's first words without the round
// or game ("第5輪", "（第七輪）", "第2局"), with the year in front when the name does not say
// which edition it was. Words that name no tournament (a date and a team, a player, a
// numbered heading) make "其他对局" of that year.
std::string tournamentName(std::string_view event, int year);

// "红 先胜 黑"; a player without a name is 红方 or 黑方. result: 0 unknown, 1 red won,
// 2 black won, 3 draw.
std::string gameTitle(std::string_view red, std::string_view black, int result);

}  // namespace server
