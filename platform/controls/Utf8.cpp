/*
 * Turns UTF-8 bytes into code points and back, and sorts code points into the classes a line
 * breaker asks about. A scan calls decodeUtf8 at an offset and moves on by the returned length;
 * the value can then go to the three predicates or to appendUtf8. No function keeps state between
 * calls.
 */
#include "platform/controls/Utf8.h"

#include <algorithm>
#include <array>

namespace platform {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool isContinuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

}  // namespace

// Length 0 comes back only at or past the end, so a loop must stop there or it would stand still.
// Example: E4 BD A0 starts with value 4, becomes 0x13D after BD and 0x4F60 after A0, with length
// 3.
CodePoint decodeUtf8(std::string_view text, std::size_t at) {
    if (at >= text.size()) return {0, 0};
    const auto lead = static_cast<unsigned char>(text[at]);
    if (lead < 0x80) return {lead, 1};
    std::size_t length = 0;
    char32_t value = 0;
    char32_t minimum = 0;
    if ((lead & 0xE0) == 0xC0) {
        length = 2, value = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, value = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, value = lead & 0x07, minimum = 0x10000;
    } else {
        // Stray continuation bytes (80 to BF) and F8 to FF cannot start a sequence.
        return {kReplacement, 1};
    }
    if (at + length > text.size()) return {kReplacement, 1};
    for (std::size_t i = 1; i < length; ++i) {
        const auto byte = static_cast<unsigned char>(text[at + i]);
        // Just the lead byte is consumed, so the byte that broke the sequence is read again: C3 41
        // gives U+FFFD, then 'A'.
        if (!isContinuation(byte)) return {kReplacement, 1};
        value = (value << 6) | (byte & 0x3F);
    }
    // Overlong forms and surrogates would let two spellings of one character through.
    if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
        return {kReplacement, 1};
    }
    return {value, length};
}

// Expects a valid code point and does not check it; a surrogate written here would read back as
// U+FFFD. Example: U+20AC gives E2 82 AC.
void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// The ranges also take in punctuation: U+3002 is wide and forbidden at a line start, so a break
// next to a wide character still needs the two checks below.
bool isWideScript(char32_t c) {
    return (c >= 0x1100 && c <= 0x115F) ||  // Hangul Jamo
           (c >= 0x2E80 && c <= 0x303F) ||  // CJK radicals, symbols and punctuation
           (c >= 0x3040 && c <= 0x33FF) ||  // kana, bopomofo, compatibility
           (c >= 0x3400 && c <= 0x4DBF) ||  // Han extension A
           (c >= 0x4E00 && c <= 0x9FFF) ||  // Han
           (c >= 0xAC00 && c <= 0xD7A3) ||  // Hangul syllables
           (c >= 0xF900 && c <= 0xFAFF) ||  // Han compatibility
           (c >= 0xFE30 && c <= 0xFE4F) ||  // CJK compatibility forms
           (c >= 0xFF00 && c <= 0xFFEF) ||  // full-width forms
           (c >= 0x20000 && c <= 0x3FFFF);  // Han extensions B and later
}

bool isLineStartForbidden(char32_t c) {
    static constexpr std::array<char32_t, 40> kClosing = {
        U'，', U'。', U'、', U'；', U'：', U'？', U'！', U'）', U'」', U'』',
        U'》', U'〉', U'】', U'〕', U'”',  U'’',  U'…',  U'·',  U'～', U'％',
        U'．', U'﹐', U'﹑', U'﹒', U'〗', U'〙', U'］', U'｝', U'ー', U'ぁ',
        U'ぃ', U'ぅ', U'ぇ', U'ぉ', U'っ', U',',  U'.',  U'!',  U'?',  U')'};
    // ASCII closers that did not go into the first table; both tables are searched, so their order
    // does not matter.
    static constexpr std::array<char32_t, 5> kMore = {U';', U':', U']', U'}', U'%'};
    return std::find(kClosing.begin(), kClosing.end(), c) != kClosing.end() ||
           std::find(kMore.begin(), kMore.end(), c) != kMore.end();
}

bool isLineEndForbidden(char32_t c) {
    static constexpr std::array<char32_t, 14> kOpening = {U'（', U'「', U'『', U'《', U'〈',
                                                          U'【', U'〔', U'“',  U'‘',  U'〖',
                                                          U'〘', U'［', U'｛', U'('};
    static constexpr std::array<char32_t, 2> kMore = {U'[', U'{'};
    return std::find(kOpening.begin(), kOpening.end(), c) != kOpening.end() ||
           std::find(kMore.begin(), kMore.end(), c) != kMore.end();
}

}  // namespace platform
