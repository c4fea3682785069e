/*
 * Turns tab-separated tables into asset and scene rows, gathering an error for each rejected line
 * instead of stopping at the first. Both parsers hand a callback to one shared row walker, which
 * deals with comments, blank lines and the header before the fields are checked. Parsing leaves an
 * asset's "@..." text untouched; resolveTexts is a second pass over the finished rows that
 * replaces it in place, from the category table or from a file.
 */
#include "tools/assetgen/AssetTable.h"

#include <charconv>
#include <fstream>
#include <set>
#include <sstream>

#include "net/LibraryCategories.h"

namespace assetgen {

// Empty parts are kept, so n separators give n + 1 parts: "a::b" on ':' gives "a", "", "b". Empty
// text gives one empty part, so the result always has a front().
std::vector<std::string> split(std::string_view text, char separator) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = text.find(separator, start);
        parts.emplace_back(text.substr(start, end - start));
        if (end == std::string_view::npos) {
            return parts;
        }
        start = end + 1;
    }
}

std::string Asset::sheetName() const {
    // "plist/Chess-1.plist" -> "Chess-1"
    const std::size_t slash = name.rfind('/');
    const std::size_t dot = name.rfind('.');
    // A dot counts only after the last slash: in "a.b/c" the dot is at 1 and `from` is 4, so the
    // name is the whole "c".
    const std::size_t from = slash == std::string::npos ? 0 : slash + 1;
    return name.substr(from,
                       dot == std::string::npos || dot < from ? std::string::npos : dot - from);
}

// The fallback covers only a missing part; one that is present but empty comes back empty.
std::string Asset::styleAt(std::size_t i, std::string_view fallback) const {
    return i < style.size() ? style[i] : std::string(fallback);
}

namespace {

bool parseSize(std::string_view field, int& width, int& height) {
    if (field == "-") {
        width = height = 0;
        return true;
    }
    const std::size_t x = field.find('x');
    if (x == std::string_view::npos) {
        return false;
    }
    const auto w = std::from_chars(field.data(), field.data() + x, width);
    const auto h = std::from_chars(field.data() + x + 1, field.data() + field.size(), height);
    // from_chars succeeds on a leading number and stops there, so the pointer checks are what
    // reject "12ax30" and "12x30px".
    return w.ec == std::errc() && w.ptr == field.data() + x && h.ec == std::errc() &&
           h.ptr == field.data() + field.size() && width > 0 && height > 0 && width <= 8192 &&
           height <= 8192;
}

// Without the test for empty, split would return one empty name, and an asset with a blank sheets
// field would count as a frame.
std::vector<std::string> listField(std::string_view field) {
    if (field == "-" || field.empty()) {
        return {};
    }
    return split(field, ',');
}

// Calls add(lineNumber, fields) for each data line; the first non-comment line is the header.
template <typename Add>
void forEachRow(std::string_view text, Add add) {
    bool header = true;
    int lineNumber = 0;
    for (std::string line : split(text, '\n')) {
        // Skipped lines count too, so errors carry the line's 1-based place in the text.
        ++lineNumber;
        // Must come before the blank-line test: in CRLF text an empty line is "\r", and the last
        // field of a row would keep the '\r'.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (line.empty() || line[0] == '#') {
            continue;
        }
        if (header) {
            header = false;
            continue;
        }
        add(lineNumber, split(line, '\t'));
    }
}

}  // namespace

Parsed<Asset> parseAssetTable(std::string_view text) {
    Parsed<Asset> result;
    std::set<std::string> names;
    forEachRow(text, [&](int line, const std::vector<std::string>& f) {
        if (f.size() != 7) {
            result.errors.push_back(
                {line, "expected 7 tab-separated fields, found " + std::to_string(f.size())});
            return;
        }
        Asset a;
        a.name = f[0];
        // Both words leave `sheets` empty, which makes isFrame() false; anything else is a
        // comma-separated list of sheets.
        if (f[1] != "file" && f[1] != "sheet") {
            a.sheets = listField(f[1]);
        }
        if (!parseSize(f[2], a.width, a.height)) {
            result.errors.push_back({line, "bad size '" + f[2] + "' (want WxH or -)"});
            return;
        }
        std::vector<std::string> recipe = split(f[3], ':');
        a.recipe = recipe.front();
        a.style.assign(recipe.begin() + 1, recipe.end());
        a.text = f[4] == "-" ? std::string() : f[4];
        a.scenes = listField(f[5]);
        a.shows = f[6];
        if (a.name.empty() || a.recipe.empty()) {
            result.errors.push_back({line, "empty name or recipe"});
            return;
        }
        if (a.isFrame() && (a.width == 0 || a.height == 0)) {
            result.errors.push_back({line, "a sheet frame needs a size: " + a.name});
            return;
        }
        // Tested last, so a row rejected above does not reserve its name; among valid rows the
        // first one wins.
        if (!names.insert(a.name).second) {
            result.errors.push_back({line, "duplicate name " + a.name});
            return;
        }
        result.rows.push_back(std::move(a));
    });
    return result;
}

// Fields after the second are ignored, and repeated scenes stay as separate rows.
Parsed<SceneSheets> parseSceneTable(std::string_view text) {
    Parsed<SceneSheets> result;
    forEachRow(text, [&](int line, const std::vector<std::string>& f) {
        if (f.size() < 2) {
            result.errors.push_back({line, "expected scene and sheets"});
            return;
        }
        result.rows.push_back({f[0], listField(f[1])});
    });
    return result;
}

namespace {

// The text a reference stands for, or nullopt (with `why`) when there is none.
std::optional<std::string> referredText(std::string_view reference, const std::string& tableDir,
                                        std::string& why) {
    // Drops the leading '@', so the reference must not be empty; resolveTexts checks that.
    const std::vector<std::string> parts = split(reference.substr(1), ':');
    if (parts.size() == 3 && parts[0] == "category") {
        int id = 0;
        const auto [end, ec] =
            std::from_chars(parts[1].data(), parts[1].data() + parts[1].size(), id);
        // The whole part must be a number: "3x" ends in the same error as an unknown id.
        const net::LibraryCategory* c =
            ec == std::errc() && end == parts[1].data() + parts[1].size() ? net::findCategory(id)
                                                                          : nullptr;
        if (c == nullptr) {
            why = "no library category " + parts[1];
            return std::nullopt;
        }
        if (parts[2] == "title") return std::string(c->title);
        if (parts[2] == "glyph") return std::string(c->glyph);
        why = "a category has a title and a glyph, not " + parts[2];
        return std::nullopt;
    }
    // A ':' in the file name makes a third part, so such a name is refused as an unknown
    // reference.
    if (parts.size() == 2 && parts[0] == "file" && !parts[1].empty() &&
        parts[1].find("..") == std::string::npos) {
        auto text = readTextFile(tableDir + "/" + parts[1]);
        if (!text) why = "cannot read " + parts[1] + " beside the table";
        return text;
    }
    why = "unknown text reference " + std::string(reference);
    return std::nullopt;
}

}  // namespace

std::vector<TableError> resolveTexts(std::vector<Asset>& assets, const std::string& tableDir) {
    std::vector<TableError> errors;
    for (Asset& a : assets) {
        if (a.text.empty() || a.text[0] != '@') continue;
        std::string why;
        if (auto text = referredText(a.text, tableDir, why)) {
            a.text = std::move(*text);
        } else {
            // An Asset does not keep its line number, so the line is 0 and the name identifies the
            // row.
            errors.push_back({0, a.name + ": " + why});
        }
    }
    return errors;
}

std::optional<std::string> readTextFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    std::ostringstream out;
    // An empty file yields an empty string, not nullopt, and binary mode keeps line endings as
    // stored.
    out << in.rdbuf();
    return out.str();
}

}  // namespace assetgen
