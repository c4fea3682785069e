// Splitting a PGN file into games: where each game's tags, moves and trailer begin and end.
#include "records/PgnReader.h"
#include "records/PgnText.h"
#include "records/Utf8.h"

namespace records {
namespace {

using pgn::trim;

// "[Name " at the start of a line: a tag pair, whole or broken. A footer in brackets such as
// "[www.example.com]" is not one.
bool looksLikeTag(std::string_view line) {
    if (line.empty() || line[0] != '[') return false;
    const std::size_t name = pgn::tagNameLength(line.substr(1));
    return name > 0 && name + 1 < line.size() && (line[name + 1] == ' ' || line[name + 1] == '\t');
}

// Takes one `[Name "value"]` (with \" and \\ escapes) or `[Name value]` off the front of the
// text; false when the text does not start with a whole tag.
bool takeTag(std::string_view& text, PgnTag& tag) {
    if (text.size() < 2 || text.front() != '[') return false;
    std::size_t i = 1;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    const std::size_t nameStart = i;
    i += pgn::tagNameLength(text.substr(i));
    if (i == nameStart || i >= text.size() || (text[i] != ' ' && text[i] != '\t')) return false;
    tag.name = std::string(text.substr(nameStart, i - nameStart));
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    tag.value.clear();
    if (i < text.size() && text[i] == '"') {
        for (++i; i < text.size() && text[i] != '"'; ++i) {
            if (text[i] == '\\' && i + 1 < text.size()) ++i;
            tag.value += text[i];
        }
        if (i >= text.size()) return false;  // the quote never closes
        ++i;
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
        if (i >= text.size() || text[i] != ']') return false;
    } else {
        const std::size_t close = text.find(']', i);
        if (close == std::string_view::npos) return false;
        tag.value = std::string(trim(text.substr(i, close - i)));
        if (tag.value.find('"') != std::string::npos) return false;
        i = close;
    }
    text.remove_prefix(i + 1);
    return true;
}

// `[Name "value"]` whose value holds quotes of its own, unescaped, as some programs write it:
// the value runs from the first quote to the last.
bool readLooseTag(std::string_view line, PgnTag& tag) {
    if (line.size() < 2 || line.front() != '[' || line.back() != ']') return false;
    line = trim(line.substr(1, line.size() - 2));
    const std::size_t blank = pgn::tagNameLength(line);
    if (blank == 0 || blank >= line.size() || (line[blank] != ' ' && line[blank] != '\t'))
        return false;
    const std::string_view rest = trim(line.substr(blank));
    if (rest.size() < 2 || rest.front() != '"' || rest.back() != '"') return false;
    tag.name = std::string(line.substr(0, blank));
    tag.value = std::string(rest.substr(1, rest.size() - 2));
    return true;
}

// The tags of a tag line; some programs put several on one line. False unless the line holds
// whole tags and nothing else.
bool readTags(std::string_view line, std::vector<PgnTag>& tags) {
    std::vector<PgnTag> found;
    for (std::string_view rest = line; !rest.empty(); rest = trim(rest)) {
        PgnTag tag;
        if (!takeTag(rest, tag)) {
            found.clear();
            if (!readLooseTag(line, tag)) return false;
            found.push_back(std::move(tag));
            break;
        }
        found.push_back(std::move(tag));
    }
    for (PgnTag& tag : found) tags.push_back(std::move(tag));
    return true;
}

// Whether a quoted value opened on this line is still open at its end.
bool leavesQuoteOpen(std::string_view line) {
    bool open = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (open && line[i] == '\\')
            ++i;
        else if (line[i] == '"')
            open = !open;
    }
    return open;
}

std::string brokenTagError(int lineNo, std::string_view line) {
    const std::string where = "line " + std::to_string(lineNo) + ": ";
    const std::string name(line.substr(1, pgn::tagNameLength(line.substr(1))));
    if (leavesQuoteOpen(line))
        return where + "the value of tag " + name + " runs onto the next line";
    return where + "malformed tag " + name;
}

// Follows one game's move text across its lines: comments and variations can span lines, and
// the moves end at the game's result outside them.
class MovetextScanner {
  public:
    bool inComment() const { return inComment_; }
    bool ended() const { return ended_; }

    // The length of the part of the line that is move text: all of it, or up to the end of the
    // result that closes the game.
    std::size_t feed(std::string_view line) {
        std::size_t pos = 0;
        while (pos < line.size()) {
            if (inComment_) {
                const std::size_t close = line.find('}', pos);
                if (close == std::string_view::npos) return line.size();
                inComment_ = false;
                pos = close + 1;
                continue;
            }
            const std::size_t start = pos;
            const char32_t c = nextCodePoint(line, pos);
            if (c == U'{') {
                inComment_ = true;
            } else if (c == U';') {
                return line.size();
            } else if (c == U'(' || c == U'（') {
                ++parens_;
            } else if (c == U')' || c == U'）') {
                if (parens_ > 0) --parens_;
            } else if (!pgn::isSeparator(c) && c != U'}') {
                pos = pgn::wordEnd(line, pos);
                if (parens_ == 0 && !pgn::resultOf(line.substr(start, pos - start)).empty()) {
                    ended_ = true;
                    return pos;
                }
            }
        }
        return line.size();
    }

  private:
    bool inComment_ = false;
    int parens_ = 0;
    bool ended_ = false;
};

// The games of a file, built line by line.
class Splitter {
  public:
    void line(std::string_view text, int lineNo) {
        const std::string_view bare = trim(text);
        if (!scanner_.inComment() && looksLikeTag(bare)) {
            tagLine(bare, lineNo);
            return;
        }
        if (part_ == Part::Tags && tagOpen_) {
            // What follows a tag left open is the rest of its value, up to a line that is
            // something else again.
            if (!bare.empty() && !pgn::looksLikeMovetext(bare)) {
                tagOpen_ = bare.back() != ']';
                return;
            }
            tagOpen_ = false;
        }
        if (bare.empty()) {
            if (part_ == Part::Moves) blankAfterMoves_ = true;
            return;
        }
        if (part_ == Part::Tags) {
            if (!started()) current_.line = lineNo;
            part_ = Part::Moves;
        } else if (part_ == Part::Moves && blankAfterMoves_ && !scanner_.inComment() &&
                   !pgn::looksLikeMovetext(bare)) {
            part_ = Part::Trailer;
        }
        if (part_ == Part::Trailer) {
            addTrailer(text, lineNo);
            return;
        }
        blankAfterMoves_ = false;
        const std::size_t used = scanner_.feed(text);
        current_.movetext.append(text.substr(0, used)).append("\n");
        if (!scanner_.ended()) return;
        part_ = Part::Trailer;
        addTrailer(text.substr(used), lineNo);
    }

    std::vector<PgnGame> finish() {
        flush();
        return std::move(games_);
    }

  private:
    enum class Part { Tags, Moves, Trailer };

    bool started() const { return !current_.tags.empty() || !current_.error.empty(); }

    void tagLine(std::string_view bare, int lineNo) {
        if (part_ != Part::Tags) flush();
        if (!started()) current_.line = lineNo;
        tagOpen_ = false;
        if (readTags(bare, current_.tags)) return;
        if (current_.error.empty()) current_.error = brokenTagError(lineNo, bare);
        tagOpen_ = leavesQuoteOpen(bare);
    }

    void addTrailer(std::string_view text, int lineNo) {
        if (trim(text).empty()) return;
        if (current_.trailer.empty()) current_.trailerLine = lineNo;
        current_.trailer.append(text).append("\n");
    }

    void flush() {
        if (started() || !trim(current_.movetext).empty()) games_.push_back(std::move(current_));
        current_ = PgnGame{};
        part_ = Part::Tags;
        scanner_ = MovetextScanner{};
        blankAfterMoves_ = false;
        tagOpen_ = false;
    }

    std::vector<PgnGame> games_;
    PgnGame current_;
    Part part_ = Part::Tags;
    MovetextScanner scanner_;
    bool blankAfterMoves_ = false;
    bool tagOpen_ = false;
};

}  // namespace

std::vector<PgnGame> splitPgn(std::string_view text) {
    Splitter splitter;
    int lineNo = 0;
    for (std::size_t pos = 0; pos <= text.size();) {
        const std::size_t end = std::min(text.find('\n', pos), text.size());
        splitter.line(text.substr(pos, end - pos), ++lineNo);
        pos = end + 1;
    }
    return splitter.finish();
}

}  // namespace records
