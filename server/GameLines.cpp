#include "server/GameLines.h"

#include <array>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "records/Utf8.h"
#include "server/SeedData.h"

namespace server {
namespace {

constexpr std::string_view kFullWidthBlank = "\u3000";
constexpr std::string_view kNbsp = "&nbsp;";

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Full-width digits (０-９: EF BC 90 to EF BC 99) as ASCII ones.
std::string asciiDigits(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto b = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
        if (i + 2 < text.size() && b(i) == 0xEF && b(i + 1) == 0xBC && b(i + 2) >= 0x90 &&
            b(i + 2) <= 0x99) {
            out += static_cast<char>('0' + (b(i + 2) - 0x90));
            i += 2;
            continue;
        }
        out += text[i];
    }
    return out;
}

// The runs of digits in a text, in order.
std::vector<std::string> digitRuns(std::string_view text) {
    std::vector<std::string> runs;
    std::string run;
    for (char c : text) {
        if (isDigit(c)) {
            run += c;
        } else if (!run.empty()) {
            runs.push_back(std::move(run));
            run.clear();
        }
    }
    if (!run.empty()) runs.push_back(std::move(run));
    return runs;
}

int number(std::string_view digits) {
    int n = 0;
    for (char c : digits) n = n * 10 + (c - '0');
    return n;
}

int daysIn(int year, int month) {
    static constexpr std::array<int, 12> kDays = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : kDays[static_cast<std::size_t>(month - 1)];
}

struct Date {
    int year = 0;
    int month = 0;  // 0: not known
    int day = 0;    // 0: not known
};

std::string format(Date d) {
    if (d.year < 1900 || d.year > 2099) return {};
    std::string out = std::to_string(d.year) + "年";
    if (d.month < 1 || d.month > 12) return out;
    out += std::to_string(d.month) + "月";
    if (d.day < 1 || d.day > daysIn(d.year, d.month)) return out;
    return out + std::to_string(d.day) + "日";
}

std::optional<Date> yearFirst(const std::vector<std::string>& runs) {
    const std::string& first = runs[0];
    if (first.size() == 8) return Date{number(first.substr(0, 4)), number(first.substr(4, 2)),
                                       number(first.substr(6, 2))};
    if (first.size() != 4) return std::nullopt;
    Date d{number(first)};
    if (runs.size() > 1 && runs[1].size() <= 2) d.month = number(runs[1]);
    if (d.month >= 1 && d.month <= 12 && runs.size() > 2 && runs[2].size() <= 2)
        d.day = number(runs[2]);
    return d;
}

// "23-9-2009", "12/10/2001": day and month in either order; only a number above 12 tells.
std::optional<Date> yearLast(const std::vector<std::string>& runs) {
    if (runs.size() < 3 || runs[0].size() > 2 || runs[1].size() > 2 || runs[2].size() != 4)
        return std::nullopt;
    const int a = number(runs[0]), b = number(runs[1]);
    Date d{number(runs[2])};
    if (a == b || (a > 12 && b <= 12)) d = {d.year, b, a};
    else if (b > 12 && a <= 12) d = {d.year, a, b};
    return d;
}

std::string replaceAll(std::string text, std::string_view what, std::string_view with) {
    for (std::size_t at = text.find(what); at != std::string::npos;
         at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
    return text;
}

std::optional<Date> parseDate(std::string_view raw) {
    const auto runs = digitRuns(asciiDigits(raw));
    if (runs.empty()) return std::nullopt;
    std::optional<Date> d = yearFirst(runs);
    return d ? d : yearLast(runs);
}

// "19921022", the way events write a date into a game's name.
std::string compact(Date d) {
    char text[16];
    std::snprintf(text, sizeof text, "%04d%02d%02d", d.year, d.month, d.day);
    return text;
}

std::u32string decode(std::string_view text) {
    std::u32string out;
    for (std::size_t at = 0; at < text.size();) out += records::nextCodePoint(text, at);
    return out;
}

std::string encode(std::u32string_view text) {
    std::string out;
    for (char32_t c : text) records::appendUtf8(out, c);
    return out;
}

bool isNumeral(char32_t c) {
    return (c >= U'0' && c <= U'9') || std::u32string_view(U"一二三四五六七八九十百零〇").find(c) !=
                                             std::u32string_view::npos;
}

bool isIn(char32_t c, std::u32string_view set) {
    return set.find(c) != std::u32string_view::npos;
}

// Takes one round or game designation off the end ("第5輪", "（第七輪）", "-第2局").
bool dropRound(std::u32string& name) {
    std::size_t end = name.size();
    if (end > 0 && isIn(name[end - 1], U"）)")) --end;
    if (end == 0 || !isIn(name[end - 1], U"輪轮局場场")) return false;
    std::size_t at = end - 1;
    while (at > 0 && isNumeral(name[at - 1])) --at;
    if (at == end - 1 || at == 0 || name[at - 1] != U'第') return false;
    --at;
    if (at > 0 && isIn(name[at - 1], U"（(")) --at;
    while (at > 0 && isIn(name[at - 1], U"-_·:： ")) --at;
    name.resize(at);
    return true;
}

// Words a tournament's name has: a cup, a match, a championship, a league, games.
bool namesATournament(std::u32string_view name) {
    for (std::u32string_view word : {U"賽", U"赛", U"杯", U"盃", U"聯", U"联", U"錦標", U"锦标",
                                     U"大會", U"大会", U"運動會", U"运动会", U"邀請", U"邀请",
                                     U"表演", U"對抗", U"对抗", U"選拔", U"选拔", U"擂", U"訪",
                                     U"访"})
        if (name.find(word) != std::u32string_view::npos) return true;
    return false;
}

}  // namespace

std::string tournamentName(std::string_view event, int year) {
    const std::string tidy = tidyText(event);
    std::u32string name = decode(std::string_view(tidy).substr(0, tidy.find(' ')));
    while (dropRound(name)) {
    }
    std::size_t digits = 0;
    while (digits < name.size() && name[digits] >= U'0' && name[digits] <= U'9') ++digits;
    // A date in front ("20090213廣東象棋網隊") begins a game's own description.
    const bool dated = digits >= 6;
    std::string out = encode(name);
    if (dated || name.size() < 3 || !namesATournament(name)) out = "其他对局";
    if (year > 0 && findYear(out) == 0) out = std::to_string(year) + "年" + out;
    return out;
}

std::string readableDate(std::string_view raw) {
    const auto d = parseDate(raw);
    return d ? format(*d) : std::string();
}

std::string tidyText(std::string_view text) {
    std::string spaced = replaceAll(std::string(text), kNbsp, " ");
    spaced = replaceAll(std::move(spaced), kFullWidthBlank, " ");
    std::string out;
    for (char c : spaced) {
        const bool blank = c == ' ' || c == '\t' || c == '\r' || c == '\n';
        if (blank) {
            if (!out.empty() && out.back() != ' ') out += ' ';
        } else {
            out += c;
        }
    }
    if (!out.empty() && out.back() == ' ') out.pop_back();
    // "1984年全國象棋團體賽 1984年全國象棋團體賽": the same words twice say nothing more.
    const std::size_t half = out.size() / 2;
    if (out.size() % 2 == 1 && out[half] == ' ' &&
        std::string_view(out).substr(0, half) == std::string_view(out).substr(half + 1))
        out.resize(half);
    return out;
}

std::string eventLine(std::string_view event, std::string_view date) {
    const std::string tidy = tidyText(event);
    const auto d = parseDate(date);
    const std::string when = d ? format(*d) : std::string();
    if (when.empty()) return tidy;
    if (tidy.empty()) return when;
    // The event may carry the date already: in the data's spelling, as eight digits or as
    // we write it.
    const std::string digits = asciiDigits(tidy);
    const std::string raw = tidyText(asciiDigits(date));
    const bool said = digits.find(when) != std::string::npos ||
                      (raw.size() >= 6 && digits.find(raw) != std::string::npos) ||
                      (when.ends_with("日") && digits.find(compact(*d)) != std::string::npos);
    return said ? tidy : tidy + " " + when;
}

std::string gameTitle(std::string_view red, std::string_view black, int result) {
    static constexpr std::array<std::string_view, 4> kWords = {" 对 ", " 先胜 ", " 先负 ",
                                                               " 先和 "};
    std::string r = tidyText(red), b = tidyText(black);
    if (r.empty()) r = "红方";
    if (b.empty()) b = "黑方";
    const std::size_t word = result >= 0 && result <= 3 ? static_cast<std::size_t>(result) : 0;
    return r + std::string(kWords[word]) + b;
}

}  // namespace server
