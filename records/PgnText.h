#pragma once

#include <string>
#include <string_view>

// The words of PGN move text, shared by the splitter that finds where a game's moves end and
// the reader that plays them.
namespace records::pgn {

std::string_view trim(std::string_view s);

// The length of the tag name at the start of the text: a letter, then letters, digits or '_';
// 0 when there is none.
std::size_t tagNameLength(std::string_view text);

// Blanks (the ideographic one too) and the characters that open or close comments and
// variations end a word.
bool isSeparator(char32_t c);

// Where the word that starts at pos ends: at the next separator or the end of the text.
std::size_t wordEnd(std::string_view text, std::size_t pos);

// The PGN result a word stands for: "1-0", "0-1", "1/2-1/2" and "*" themselves, and the
// words Chinese files write (红胜, 黑负, 和棋, 未知, ...); empty for any other word.
std::string resultOf(std::string_view word);

// Drops a leading move number ("12.", "12...", "１２．", "…") and trailing annotation marks;
// empty when nothing of a move is left.
std::string_view bareMove(std::string_view word);

// Whether a line can continue a game's move text: it starts with a move number, a comment, a
// variation, a result or a word shaped like a move in one of the notations. A line of "="
// signs, a web address or a sentence does not.
bool looksLikeMovetext(std::string_view line);

}  // namespace records::pgn
