/*
 * Turns script text into numbered lines of words, and words back into text for reports.
 * parseScript cuts the text at newlines, has splitWords break up each line and keeps the joinWords
 * form as the line to print. The first malformed line ends the parse with an error naming it.
 */
#include "app/driver/Script.h"

namespace app::driver {
namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

}  // namespace

std::string joinWords(const std::vector<std::string>& words) {
    std::string out;
    for (const std::string& word : words) {
        if (!out.empty()) out += ' ';
        // Quotes are added only where splitWords would otherwise misread the word. A quote mark in
        // the middle needs none, because only a word's first character can open a quotation.
        const bool quote = word.empty() || word.front() == '#' || word.front() == '"' ||
                           word.find_first_of(" \t\r") != std::string::npos;
        if (!quote) {
            out += word;
            continue;
        }
        out += '"';
        for (const char c : word) {
            if (c == '"' || c == '\\') out += '\\';
            out += c;
        }
        out += '"';
    }
    return out;
}

board::Parsed<std::vector<std::string>> splitWords(std::string_view line) {
    using Result = board::Parsed<std::vector<std::string>>;
    std::vector<std::string> words;
    std::size_t i = 0;
    while (i < line.size()) {
        if (isBlank(line[i])) {
            ++i;
            continue;
        }
        // Reached only at the start of a word, so a#b stays one word while a # after a blank ends
        // the line.
        if (line[i] == '#') break;
        std::string word;
        if (line[i] != '"') {
            while (i < line.size() && !isBlank(line[i])) word += line[i++];
            words.push_back(std::move(word));
            continue;
        }
        ++i;  // the opening quote
        bool closed = false;
        while (i < line.size()) {
            const char c = line[i++];
            if (c == '"') {
                closed = true;
                break;
            }
            // A backslash escapes only a quote or another backslash; before anything else it is
            // kept, so "a\n" holds a, a backslash and n.
            if (c == '\\' && i < line.size() && (line[i] == '"' || line[i] == '\\')) {
                word += line[i++];
            } else {
                word += c;
            }
        }
        if (!closed) return Result::fail("a quote is not closed");
        // Refuses "ab"cd rather than guessing whether one word or two was meant.
        if (i < line.size() && !isBlank(line[i])) {
            return Result::fail("a quoted word must end at a blank");
        }
        words.push_back(std::move(word));
    }
    return Result::ok(std::move(words));
}

board::Parsed<std::vector<ScriptLine>> parseScript(std::string_view text) {
    using Result = board::Parsed<std::vector<ScriptLine>>;
    std::vector<ScriptLine> lines;
    int number = 0;
    while (!text.empty()) {
        const auto end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        // Counted before blank and comment lines are skipped, so numbers match the lines of the
        // script text.
        ++number;
        auto words = splitWords(line);
        if (!words) {
            return Result::fail("line " + std::to_string(number) + ": " + words.error());
        }
        if (words->empty()) continue;
        // Must come before the words are moved into the new entry, which leaves nothing dependable
        // to join.
        std::string shown = joinWords(words.value());
        lines.push_back({number, std::move(shown), std::move(words.value())});
    }
    return Result::ok(std::move(lines));
}

}  // namespace app::driver
