#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// One code point read from UTF-8 text. Malformed bytes read as U+FFFD, one byte each, so a
// scan always moves forward and never reads past the end.
struct CodePoint {
    char32_t value = 0;
    std::size_t length = 0;
};

CodePoint decodeUtf8(std::string_view text, std::size_t at);
void appendUtf8(std::string& out, char32_t value);

// Scripts written without spaces between words (Han, kana, Hangul, full-width forms): a line
// may break before and after any of them.
bool isWideScript(char32_t c);

// Punctuation that must not begin a line (closing marks, full stops, commas).
bool isLineStartForbidden(char32_t c);

// Punctuation that must not end a line (opening brackets and quotes).
bool isLineEndForbidden(char32_t c);

}  // namespace platform
