#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace assetgen {

// One line of assets.tsv.
struct Asset {
    std::string name;                 // file path under assets/, or a frame name
    std::vector<std::string> sheets;  // empty for a file; the sheets that hold a frame
    int width = 0;                    // pixels; 0 where the size does not apply
    int height = 0;
    std::string recipe;               // drawing recipe, the part before the first ':'
    std::vector<std::string> style;   // the ':'-separated parts after it
    std::string text;                 // label text; empty for none
    std::vector<std::string> scenes;  // short scene names (scenes.tsv)
    std::string shows;                // description

    bool isFrame() const { return !sheets.empty(); }
    bool isSheet() const { return recipe == "sheet"; }
    // The sheet name of a "plist/<sheet>.plist" entry.
    std::string sheetName() const;
    std::string styleAt(std::size_t i, std::string_view fallback = "") const;
};

// One line of scenes.tsv.
struct SceneSheets {
    std::string scene;
    std::vector<std::string> sheets;
};

struct TableError {
    int line = 0;
    std::string message;
};

template <typename T>
struct Parsed {
    std::vector<T> rows;
    std::vector<TableError> errors;
    bool ok() const { return errors.empty(); }
};

// Parses the asset table text: '#' lines and the header line are skipped; a line with the
// wrong number of fields, a bad size or a duplicate name is an error.
Parsed<Asset> parseAssetTable(std::string_view text);
Parsed<SceneSheets> parseSceneTable(std::string_view text);

// Fills in the texts that name where they come from instead of holding themselves:
// "@category:<id>:title" and "@category:<id>:glyph" are a library category's title and icon
// character (net/LibraryCategories.h, which the server files its collections under), and
// "@file:<name>" is the whole text file <name> beside the table (in `tableDir`). An error per
// text that cannot be filled in; its asset keeps the reference.
std::vector<TableError> resolveTexts(std::vector<Asset>& assets, const std::string& tableDir);

std::optional<std::string> readTextFile(const std::string& path);
std::vector<std::string> split(std::string_view text, char separator);

}  // namespace assetgen
