#pragma once

#include <fstream>
#include <string>

#include "CoreTestSupport.h"

namespace platform::testing {

inline const Color4B kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255},
    kWhite{255, 255, 255, 255}, kBlack{0, 0, 0, 255};

// The test picture, 8 x 4 upright: red top-left, green top-right, blue bottom-left, white
// bottom-right. Any turn or mirror shows as wrong colours at the corners.
inline Color4B quadrant(int u, int v) {
    const bool right = u >= 4, bottom = v >= 2;
    return bottom ? (right ? kWhite : kBlue) : (right ? kGreen : kRed);
}

inline std::string plistFrame(const std::string& name, const std::string& frame, bool rotated,
                              const std::string& offset = "{0,0}",
                              const std::string& sourceSize = "") {
    return "<key>" + name + "</key><dict><key>frame</key><string>" + frame +
           "</string><key>offset</key><string>" + offset + "</string><key>rotated</key>" +
           (rotated ? "<true/>" : "<false/>") + "<key>sourceSize</key><string>" +
           (sourceSize.empty() ? "{8,4}" : sourceSize) + "</string></dict>";
}

inline std::string plistSheet(const std::string& frames, const std::string& texture,
                              int format = 2) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
           "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
           "<plist version=\"1.0\"><dict><key>frames</key><dict>" +
           frames + "</dict><key>metadata</key><dict><key>format</key><integer>" +
           std::to_string(format) + "</integer><key>textureFileName</key><string>" + texture +
           "</string></dict></dict></plist>\n";
}

inline void writeText(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// A 16 x 16 sheet: "up.png" upright at (0,0), "turned.png" stored rotated at (8,0) (4 x 8
// pixels of texture), the rest transparent.
inline void writeQuadrantSheet(const TempDir& dir, const std::string& plistName = "sheet.plist") {
    writePng(dir.file("sheet.png"), 16, 16, [](int x, int y) -> Color4B {
        if (x < 8 && y < 4) return quadrant(x, y);
        if (x >= 8 && x < 12 && y < 8) {
            // Stored a quarter turn clockwise: texture (8 + 3 - v, u) holds upright (u, v).
            return quadrant(y, 3 - (x - 8));
        }
        return {0, 0, 0, 0};
    });
    writeText(dir.file(plistName), plistSheet(plistFrame("up.png", "{{0,0},{8,4}}", false) +
                                                  plistFrame("turned.png", "{{8,0},{8,4}}", true),
                                              "sheet.png"));
}

}  // namespace platform::testing
