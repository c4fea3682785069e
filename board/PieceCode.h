#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace board {

// A cell of the board: 0 empty, 1..7 red, 8..14 black, each colour in the order
// chariot, horse, elephant, advisor, general, cannon, soldier.
using PieceCode = std::int32_t;

inline constexpr PieceCode kEmpty = 0;
inline constexpr PieceCode kRedChariot = 1;
inline constexpr PieceCode kRedHorse = 2;
inline constexpr PieceCode kRedElephant = 3;
inline constexpr PieceCode kRedAdvisor = 4;
inline constexpr PieceCode kRedGeneral = 5;
inline constexpr PieceCode kRedCannon = 6;
inline constexpr PieceCode kRedSoldier = 7;
inline constexpr PieceCode kBlackChariot = 8;
inline constexpr PieceCode kBlackHorse = 9;
inline constexpr PieceCode kBlackElephant = 10;
inline constexpr PieceCode kBlackAdvisor = 11;
inline constexpr PieceCode kBlackGeneral = 12;
inline constexpr PieceCode kBlackCannon = 13;
inline constexpr PieceCode kBlackSoldier = 14;

// Kind index (code - 1) mod 7, shared by both colours.
enum class Kind : int { Chariot = 0, Horse, Elephant, Advisor, General, Cannon, Soldier };

// Side to move: 0 red, 1 black.
inline constexpr int kRed = 0;
inline constexpr int kBlack = 1;

constexpr bool isRedPiece(PieceCode code) {
    return code >= 1 && code <= 7;
}
constexpr bool isBlackPiece(PieceCode code) {
    return code >= 8 && code <= 14;
}
constexpr bool isPiece(PieceCode code) {
    return code >= 1 && code <= 14;
}
constexpr bool isValidCode(PieceCode code) {
    return code >= 0 && code <= 14;
}

// Kind of a piece; only meaningful for isPiece(code).
constexpr Kind kindOf(PieceCode code) {
    return static_cast<Kind>((code - 1) % 7);
}

// Side owning a piece: kRed or kBlack; only meaningful for isPiece(code).
constexpr int sideOf(PieceCode code) {
    return isRedPiece(code) ? kRed : kBlack;
}

// The code of a kind in a colour.
constexpr PieceCode codeOf(int side, Kind kind) {
    return static_cast<PieceCode>(static_cast<int>(kind) + 1 + (side == kBlack ? 7 : 0));
}

// The system's names for the codes, indexed by code - 1.
inline constexpr std::array<std::string_view, 14> kPieceNames = {
    "red_che",   "red_ma",   "red_xiang",   "red_shi",   "red_shuai",   "red_pao",   "red_bing",
    "black_che", "black_ma", "black_xiang", "black_shi", "black_jiang", "black_pao", "black_zu"};

// One character per code, indexed by code - 1 (UTF-8 of "车马相仕帅炮兵车马象士将炮卒").
inline constexpr std::array<std::string_view, 14> kPieceCharacters = {
    "车", "马", "相", "仕", "帅", "炮", "兵", "车", "马", "象", "士", "将", "炮", "卒"};

// File numerals of Chinese notation: red counts files right to left in Chinese numerals,
// black in full-width digits.
inline constexpr std::array<std::string_view, 9> kRedFileNumerals = {"一", "二", "三", "四", "五",
                                                                     "六", "七", "八", "九"};
inline constexpr std::array<std::string_view, 9> kBlackFileNumerals = {"１", "２", "３", "４", "５",
                                                                       "６", "７", "８", "９"};

}  // namespace board
