#include "records/TextEncoding.h"

#include <iconv.h>

#include <cerrno>
#include <memory>
#include <optional>

#include "records/Utf8.h"

namespace records {
namespace {

struct IconvCloser {
    void operator()(void* cd) const { iconv_close(static_cast<iconv_t>(cd)); }
};

const char* iconvName(Encoding e) {
    switch (e) {
        case Encoding::Utf8:
            return "UTF-8";
        case Encoding::Gbk:
            return "GB18030";
        case Encoding::Big5:
            return "CP950";
    }
    return "UTF-8";
}

// Characters that fill move lists in either script; a wrong guess of the encoding turns them
// into unrelated characters.
bool isNotationCharacter(char32_t c) {
    static constexpr std::u32string_view kChars =
        U"车車马馬相象仕士帅帥将將炮砲兵卒进進退平前后後一二三四五六七八九红紅黑胜勝负負和局";
    return kChars.find(c) != std::u32string_view::npos || (c >= 0xFF11 && c <= 0xFF19);
}

int notationScore(std::string_view utf8) {
    int score = 0;
    for (std::size_t pos = 0; pos < utf8.size();)
        if (isNotationCharacter(nextCodePoint(utf8, pos))) ++score;
    return score;
}

}  // namespace

std::string_view encodingName(Encoding encoding) {
    switch (encoding) {
        case Encoding::Utf8:
            return "UTF-8";
        case Encoding::Gbk:
            return "GBK";
        case Encoding::Big5:
            return "Big5";
    }
    return "UTF-8";
}

bool isValidUtf8(std::string_view text) {
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t start = pos;
        const char32_t cp = nextCodePoint(text, pos);
        // A real U+FFFD is three bytes; a malformed byte comes back as U+FFFD after one.
        if (cp == 0xFFFD && pos - start != 3) return false;
        if (cp >= 0xD800 && cp <= 0xDFFF) return false;
    }
    return true;
}

namespace {

// What iconv made of a text: the converted bytes, or where and why it stopped.
struct Conversion {
    std::string out;
    bool opened = false;  // the system can convert between the two at all
    bool ok = false;
    bool unheld = false;  // stopped on a character the target has no code for
    std::size_t stoppedAt = 0;
};

Conversion run(std::string_view bytes, const char* from, const char* to) {
    Conversion result;
    iconv_t raw = iconv_open(to, from);
    if (raw == reinterpret_cast<iconv_t>(-1)) return result;
    const std::unique_ptr<void, IconvCloser> cd(raw);
    result.opened = true;

    result.out.assign(bytes.size() * 3 / 2 + 16, '\0');
    // iconv's interface takes non-const input; it does not write through it.
    char* in = const_cast<char*>(bytes.data());
    std::size_t inLeft = bytes.size();
    std::size_t used = 0;
    while (inLeft > 0) {
        char* dst = result.out.data() + used;
        std::size_t outLeft = result.out.size() - used;
        const std::size_t rc = iconv(raw, &in, &inLeft, &dst, &outLeft);
        used = result.out.size() - outLeft;
        if (rc != static_cast<std::size_t>(-1)) break;
        if (errno == E2BIG) {
            result.out.resize(result.out.size() * 2);
            continue;
        }
        result.unheld = errno == EILSEQ;
        result.stoppedAt = bytes.size() - inLeft;
        return result;
    }
    result.out.resize(used);
    result.ok = true;
    return result;
}

// Converts between two iconv encodings; the error names the byte offset where it stopped.
board::Parsed<std::string> convert(std::string_view bytes, const char* from, const char* to,
                                   std::string_view fromName) {
    using Result = board::Parsed<std::string>;
    Conversion c = run(bytes, from, to);
    if (c.ok) return Result::ok(std::move(c.out));
    if (!c.opened)
        return Result::fail(std::string("this system cannot convert from ") + from + " to " + to);
    std::string error = "byte ";
    error.append(std::to_string(c.stoppedAt)).append(" is not ").append(fromName);
    if (c.unheld && std::string_view(from) == "UTF-8")
        error.append(" that ").append(to).append(" can hold");
    return Result::fail(error + " text");
}

// Files written for other programs hold only what those programs read: GBK proper, not the
// GB18030 superset that the reader accepts.
const char* iconvTarget(Encoding e) {
    return e == Encoding::Gbk ? "GBK" : iconvName(e);
}

}  // namespace

board::Parsed<std::string> toUtf8(std::string_view bytes, Encoding from) {
    if (from == Encoding::Utf8) {
        if (!isValidUtf8(bytes))
            return board::Parsed<std::string>::fail("the text is not valid UTF-8");
        return board::Parsed<std::string>::ok(std::string(bytes));
    }
    return convert(bytes, iconvName(from), "UTF-8", encodingName(from));
}

board::Parsed<std::string> fromUtf8(std::string_view utf8, Encoding to) {
    if (to == Encoding::Utf8) return toUtf8(utf8, to);
    return convert(utf8, "UTF-8", iconvTarget(to), "UTF-8");
}

std::optional<char32_t> firstUnheldCharacter(std::string_view utf8, Encoding to) {
    if (to == Encoding::Utf8) return std::nullopt;
    const Conversion c = run(utf8, "UTF-8", iconvTarget(to));
    if (c.ok || !c.unheld || c.stoppedAt >= utf8.size()) return std::nullopt;
    std::size_t pos = c.stoppedAt;
    return nextCodePoint(utf8, pos);
}

board::Parsed<DecodedText> decodeRecordText(std::string_view bytes) {
    using Result = board::Parsed<DecodedText>;
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
    if (isValidUtf8(bytes)) return Result::ok({std::string(bytes), Encoding::Utf8});

    std::optional<DecodedText> best;
    int bestScore = -1;
    for (const Encoding e : {Encoding::Gbk, Encoding::Big5}) {
        auto text = toUtf8(bytes, e);
        if (!text) continue;
        const int score = notationScore(text.value());
        if (score > bestScore) {
            bestScore = score;
            best = DecodedText{std::move(text.value()), e};
        }
    }
    if (!best) return Result::fail("the text is neither UTF-8 nor GBK nor Big5");
    return Result::ok(std::move(*best));
}

}  // namespace records
