/*
 * Sorts the tags of a PGN game into the fields of a document, its list of other tags, and
 * warnings. readPgnHeader first goes through the tags in order to settle repeats, the round and
 * what is kept, then fetches the remaining fields by name. The title comes last because it may be
 * built from the players and the event set before it.
 */
#include "records/PgnHeader.h"

#include <array>
#include <optional>

#include "records/IccsImport.h"
#include "records/PgnText.h"
#include "records/Utf8.h"

namespace records {
namespace {

constexpr std::string_view kGame = "Chinese Chess";

// A name listed here never reaches the document's own tags. Round is missing because that depends
// on its value.
constexpr std::array<std::string_view, 8> kHeaderTags = {"Event",  "Red",   "Black", "ECCO",
                                                         "Result", "Title", "FEN",   "Format"};

bool isFieldTag(std::string_view name) {
    for (const std::string_view held : kHeaderTags)
        if (name == held) return true;
    return false;
}

// A round number as PGN writes it; anything else ("3.1", "第三轮") is kept as text.
std::optional<int> roundNumber(std::string_view text) {
    // Six digits give at most 999999, so the sum below cannot overflow an int.
    if (text.empty() || text.size() > 6) return std::nullopt;
    int value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

// Whether the game is written in traditional characters: its own words decide which form of
// 对 a title made for it takes, so that the title fits the encodings the record fits.
bool writtenInTraditional(const PgnGame& game) {
    // Only characters that differ between the scripts are listed, so shared ones cast no vote. A
    // tie, as in a game without Chinese words, counts as simplified.
    static constexpr std::u32string_view kSimplified = U"车马帅将进后对红胜负";
    static constexpr std::u32string_view kTraditional = U"車馬帥將進後對紅勝負俥傌";
    int simplified = 0;
    int traditional = 0;
    const auto count = [&](std::string_view text) {
        for (std::size_t pos = 0; pos < text.size();) {
            const char32_t c = nextCodePoint(text, pos);
            if (kSimplified.find(c) != std::u32string_view::npos) ++simplified;
            if (kTraditional.find(c) != std::u32string_view::npos) ++traditional;
        }
    };
    for (const PgnTag& tag : game.tags) count(tag.value);
    count(game.movetext);
    return traditional > simplified;
}

}  // namespace

std::string playersTitle(const std::string& red, const std::string& black, bool traditional) {
    return red + (traditional ? " 對 " : " 对 ") + black;
}

bool isHeaderTag(std::string_view name, const ChessModel& model) {
    // Round number 0 stands for "no number"; the document may then hold a Round tag as text.
    return isFieldTag(name) || (name == "Round" && model.getRoundn() != 0);
}

std::vector<std::string> readPgnHeader(const PgnGame& game, ChessModel& model) {
    std::vector<std::string> warnings;
    std::vector<RecordTag> kept;
    for (const PgnTag& tag : game.tags) {
        if (!isFieldTag(tag.name) && tag.name != "Round") {
            // Every game written gets this one anyway.
            if (tag.name != "Game" || tag.value != kGame) kept.push_back(tag);
            continue;
        }
        // Compares addresses, not text, to tell whether this is the very tag the lookup finds. It
        // relies on tag() returning a view into the game's own strings. A repeat with equal text
        // is dropped without a warning.
        if (game.tag(tag.name).data() != tag.value.data()) {
            // The first of a repeated header tag counts.
            if (game.tag(tag.name) != tag.value)
                warnings.push_back("a second " + tag.name + " tag is dropped (\"" + tag.value +
                                   "\")");
            continue;
        }
        if (tag.name != "Round") continue;
        const std::string_view round = pgn::trim(tag.value);
        // "12" becomes the round number, "3.1" stays a tag, and a blank round leaves no trace.
        if (const std::optional<int> number = roundNumber(round))
            model.setRoundn(*number);
        else if (!round.empty())
            kept.push_back(tag);
    }
    model.setTags(std::move(kept));

    model.setEvent(std::string(game.tag("Event")));
    model.setRed(std::string(game.tag("Red")));
    model.setBlack(std::string(game.tag("Black")));
    model.setEcco(std::string(game.tag("ECCO")));
    // A missing or blank Result does not touch the document's result.
    if (const std::string_view result = pgn::trim(game.tag("Result")); !result.empty()) {
        const std::string pgnResult = pgn::resultOf(result);
        if (pgnResult.empty())
            warnings.push_back("the Result tag \"" + std::string(result) +
                               "\" is not a result; the result is unknown");
        model.setResult(resultCode(pgnResult));
    }
    // The players make a title only when both are named; otherwise the event serves, and the title
    // stays empty if that is empty too.
    std::string title(game.tag("Title"));
    if (title.empty() && !model.getRed().empty() && !model.getBlack().empty())
        title = playersTitle(model.getRed(), model.getBlack(), writtenInTraditional(game));
    if (title.empty()) title = model.getEvent();
    model.setTitle(std::move(title));
    return warnings;
}

}  // namespace records
