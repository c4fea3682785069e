#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "board/Parsed.h"

namespace records {

// The encodings record files from Chinese sites come in.
enum class Encoding { Utf8, Gbk, Big5 };

std::string_view encodingName(Encoding encoding);

// Converts text in the given encoding to UTF-8 (GBK read as its superset GB18030, Big5 as
// code page 950). Fails, naming the byte offset, on a sequence the encoding does not have.
board::Parsed<std::string> toUtf8(std::string_view bytes, Encoding from);

// The other way, for files meant for programs that read only GBK or Big5 (GBK proper here, not
// GB18030). Fails, naming the byte offset, on a character the target encoding cannot hold.
board::Parsed<std::string> fromUtf8(std::string_view utf8, Encoding to);

// The first character of valid UTF-8 text that the encoding has no code for; none when the
// encoding holds the whole text.
std::optional<char32_t> firstUnheldCharacter(std::string_view utf8, Encoding to);

struct DecodedText {
    std::string utf8;
    Encoding encoding = Encoding::Utf8;
};

// Detects the encoding of a record file and converts it to UTF-8. Text that is valid UTF-8 is
// taken as UTF-8 (a byte-order mark is dropped); otherwise both GBK and Big5 are tried and the
// reading that yields more of the characters Xiangqi notation is written with wins.
board::Parsed<DecodedText> decodeRecordText(std::string_view bytes);

bool isValidUtf8(std::string_view text);

}  // namespace records
