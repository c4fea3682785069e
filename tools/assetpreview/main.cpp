// assetpreview: shows what the generated assets look like, loaded through SDL like the app.
//   assetpreview --assets DIR --table assets.tsv --out DIR [--content-scale F] [--font TTF]
// writes contact-<group>.png (every file and every sheet frame, named), board.png (the start
// position in the three piece styles) and screen mock-ups (game, login, notice, menu, exit
// dialog, viewer) at 320x480, 1080x1920 and 1536x2048.
#include "tools/assetpreview/Preview.h"

#include <SDL_image.h>

#include <cstdio>
#include <cstdlib>

namespace {

// Fills both maps of lib from the table and returns how many pictures failed. A failed row is
// reported and skipped, so one run names every bad file; rows for single frames or with no width
// are passed over without counting.
int loadLibrary(const std::vector<assetgen::Asset>& table, const std::string& dir,
                assetpreview::Library& lib) {
    int failures = 0;
    for (const assetgen::Asset& a : table) {
        if (a.isSheet()) {
            // An unreadable plist leaves the texture null without trying a load, so both kinds of
            // failure meet in the one check below.
            const auto info = assetgen::readSheetPlist(dir + "/" + a.name);
            assetpreview::Surface texture(
                info ? IMG_Load((dir + "/plist/" + info->textureFileName).c_str()) : nullptr);
            if (!texture) {
                std::fprintf(stderr, "assetpreview: cannot load %s\n", a.name.c_str());
                ++failures;
                continue;
            }
            // Sheet data and texture go in together under the same sheetName() key, so neither map
            // holds a sheet that the other lacks.
            lib.sheets[a.sheetName()] = *info;
            lib.files[a.sheetName()] = std::move(texture);
        } else if (!a.isFrame() && a.width > 0) {
            assetpreview::Surface picture(IMG_Load((dir + "/" + a.name).c_str()));
            if (!picture) {
                std::fprintf(stderr, "assetpreview: cannot load %s: %s\n", a.name.c_str(),
                             IMG_GetError());
                ++failures;
                continue;
            }
            lib.files[a.name] = std::move(picture);
        }
    }
    return failures;
}

}  // namespace

int main(int argc, char** argv) {
    std::string assets, table, out;
    assetpreview::Library lib;
    // Flags are read in pairs: an unknown flag is skipped along with its value, and a last flag
    // without a value is dropped.
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string flag = argv[i], value = argv[i + 1];
        if (flag == "--assets") {
            assets = value;
        } else if (flag == "--table") {
            table = value;
        } else if (flag == "--out") {
            out = value;
        } else if (flag == "--font") {
            lib.fontFile = value;
        } else if (flag == "--content-scale") {
            // atof gives 0 for text that is no number, which the check after the loop turns into
            // the usage message.
            lib.contentScale = std::atof(value.c_str());
        }
    }
    if (assets.empty() || table.empty() || out.empty() || !(lib.contentScale > 0)) {
        std::fprintf(
            stderr,
            "usage: assetpreview --assets DIR --table assets.tsv --out DIR [--content-scale F] "
            "[--font TTF]\n");
        return 2;
    }
    if (lib.fontFile.empty()) {
        lib.fontFile = assets + "/fonts/fzc.ttf";
    }
    const auto text = assetgen::readTextFile(table);
    const auto parsed = assetgen::parseAssetTable(text.value_or(""));
    // A missing file was parsed as empty text above, so text is tested too, whatever the parser
    // says of an empty table.
    if (!text || !parsed.ok()) {
        std::fprintf(stderr, "assetpreview: cannot read the table %s\n", table.c_str());
        return 1;
    }
    // The tests point opposite ways because TTF_Init returns 0 on success, while IMG_Init returns
    // the mask of formats that are ready.
    if (TTF_Init() != 0 || IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG) == 0) {
        std::fprintf(stderr, "assetpreview: SDL_image/SDL_ttf: %s\n", SDL_GetError());
        return 1;
    }
    int failures = loadLibrary(parsed.rows, assets, lib);
    // failures goes in by reference, so the call can add to the count besides returning false.
    if (!assetpreview::writeContactSheets(parsed.rows, lib, out, failures)) {
        ++failures;
    }
    failures += assetpreview::writeBoardStyles(lib, out) ? 0 : 1;
    failures += assetpreview::writeMockups(lib, out);
    // Frees the surfaces while SDL_image is still up; lib itself lives until main returns.
    lib.files.clear();
    IMG_Quit();
    TTF_Quit();
    std::printf("assetpreview: pictures written to %s, %d failures\n", out.c_str(), failures);
    return failures == 0 ? 0 : 1;
}
