/*
 * Lays the loaded pictures out in labelled grids, one PNG per group. The table is first sorted
 * into groups: standalone pictures go to "files", and a frame goes to the group of each sheet that
 * lists it and holds it. Then contactSheet draws the groups one by one, sharing a single label
 * font. Missing frames are added to the caller's failure count, while the return value tells only
 * whether the PNGs were saved.
 */
#include "tools/assetpreview/Preview.h"

#include <SDL_image.h>

#include <algorithm>
#include <cstdio>

namespace assetpreview {

namespace {

// picture is borrowed from the Library, so the Library must outlive the item. part is read only
// when whole is false.
struct Item {
    std::string name;
    SDL_Surface* picture;
    SDL_Rect part;
    bool whole;
};

// A null font gives no label, so the sheets can still be written without one.
void label(SDL_Surface* dst, TTF_Font* font, const std::string& text, int x, int y) {
    Surface s(font ? TTF_RenderUTF8_Blended(font, text.c_str(), SDL_Color{40, 30, 20, 255})
                   : nullptr);
    if (s) {
        SDL_Rect at{x, y, s->w, s->h};
        SDL_BlitSurface(s.get(), nullptr, dst, &at);
    }
}

bool contactSheet(const std::string& path, const std::vector<Item>& items, TTF_Font* font) {
    const int cell = 260, columns = 6;
    // Rounds up to full rows: 7 items give (7 + 5) / 6 = 2. The max below keeps the canvas from
    // having no height when there are no items.
    const int rows = int((items.size() + columns - 1) / columns);
    Surface sheet = newCanvas(columns * cell, std::max(1, rows) * (cell + 24), 0xB8B0A0);
    for (std::size_t i = 0; i < items.size(); ++i) {
        const int x = int(i % columns) * cell, y = int(i / columns) * (cell + 24);
        SDL_Rect box{x + 8, y + 8, cell - 16, cell - 16};
        SDL_FillRect(sheet.get(), &box, SDL_MapRGB(sheet->format, 0x9A, 0x93, 0x86));
        drawInto(sheet.get(), items[i].picture, items[i].whole ? nullptr : &items[i].part, box,
                 true);
        // The picture box ends at y + 252 and the label starts at y + 256, in the strip that the
        // extra 24 pixels per row make room for.
        label(sheet.get(), font, items[i].name, x + 8, y + cell - 4);
    }
    return IMG_SavePNG(sheet.get(), path.c_str()) == 0;
}

}  // namespace

bool writeContactSheets(const std::vector<assetgen::Asset>& table, const Library& library,
                        const std::string& outDir, int& failures) {
    std::map<std::string, std::vector<Item>> groups;
    for (const assetgen::Asset& a : table) {
        // A standalone picture that is not loaded is passed over without counting as a failure,
        // unlike a missing frame below.
        if (!a.isFrame() && !a.isSheet() && a.width > 0 && library.file(a.name) != nullptr) {
            groups["files"].push_back({a.name, library.file(a.name), {}, true});
        }
        for (const std::string& sheet : a.sheets) {
            const auto info = library.sheets.find(sheet);
            // For an unknown sheet there is no map to search, so a default iterator fills the
            // place. The test below checks info first and short-circuits, so that iterator is
            // never compared.
            const auto frame = info != library.sheets.end() ? info->second.frames.find(a.name)
                                                            : decltype(info->second.frames.end())();
            if (info == library.sheets.end() || frame == info->second.frames.end()) {
                std::fprintf(stderr, "assetpreview: frame %s missing from %s\n", a.name.c_str(),
                             sheet.c_str());
                ++failures;
                continue;
            }
            const assetgen::Rect r = frame->second;
            groups[sheet].push_back({a.name, library.file(sheet), {r.x, r.y, r.w, r.h}, false});
        }
    }
    TTF_Font* font = TTF_OpenFont(library.fontFile.c_str(), 15);
    bool ok = true;
    for (const auto& [group, items] : groups) {
        // contactSheet stands before `&& ok` so that the remaining groups are still drawn after
        // one has failed.
        ok = contactSheet(outDir + "/contact-" + group + ".png", items, font) && ok;
    }
    if (font != nullptr) {
        TTF_CloseFont(font);
    }
    return ok;
}

}  // namespace assetpreview
