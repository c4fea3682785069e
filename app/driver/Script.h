#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "board/Parsed.h"

namespace app::driver {

// One command line of a script, split into words.
struct ScriptLine {
    int number = 0;    // 1-based line in the file
    std::string text;  // the words as one line again, without the comment
    std::vector<std::string> words;
};

// Splits a line into words at blanks. A word in double quotes keeps its blanks ("" is an
// empty word); inside quotes \" is a quote and \\ a backslash. A "#" that starts a word
// outside quotes starts a comment. Fails on an unclosed quote.
board::Parsed<std::vector<std::string>> splitWords(std::string_view line);

// The words as a line that splits back into them.
std::string joinWords(const std::vector<std::string>& words);

// The command lines of a script; blank and comment-only lines are left out. Fails naming the
// first line that cannot be split.
board::Parsed<std::vector<ScriptLine>> parseScript(std::string_view text);

}  // namespace app::driver
