/*
 * Packs named frames onto one texture and turns the layout into a property list and back.
 * packSheet sorts the frames and tries one width after another through packAtWidth; sheetPlist
 * writes the layout it returns as text. readSheetPlist goes the other way from a file on disk,
 * walking the XML tree with forEachEntry to fill a SheetInfo or report why it could not. Both
 * directions share the "{{x,y},{w,h}}" form of a rectangle, so rectText and parseRect have to
 * change together.
 */
#include "tools/assetgen/Sheet.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <sstream>

namespace assetgen {

namespace {

// Fills shelves from left to right and opens a new one below when a frame and its right gap no
// longer fit. With width 1024, gap 4 and frames 500 wide, the first two land at x = 4 and 508; the
// third would end at 1012 + 504, so it wraps to x = 4. No frame may be wider than width - 2 * gap,
// which packSheet ensures by passing over narrower widths.
SheetLayout packAtWidth(const std::vector<FrameSize>& frames, int width, int gap) {
    SheetLayout layout;
    layout.width = width;
    int x = gap, y = gap, shelf = 0;
    for (const FrameSize& f : frames) {
        if (x + f.w + gap > width) {
            x = gap;
            y += shelf + gap;
            shelf = 0;
        }
        layout.frames[f.name] = {x, y, f.w, f.h};
        x += f.w + gap;
        shelf = std::max(shelf, f.h);
    }
    // The last shelf is still open here, so its height is added now. An empty list gives a height
    // of 2 * gap.
    layout.height = y + shelf + gap;
    return layout;
}

std::string rectText(const Rect& r) {
    std::ostringstream out;
    out << "{{" << r.x << ',' << r.y << "},{" << r.w << ',' << r.h << "}}";
    return out.str();
}

// Quotes stay as they are, because both callers put the result into element text and not into an
// attribute.
std::string escapeXml(const std::string& text) {
    std::string out;
    for (const char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

}  // namespace

SheetLayout packSheet(std::vector<FrameSize> frames, int gap) {
    // Frames of equal height keep their input order, so the same list gives the same sheet.
    std::stable_sort(frames.begin(), frames.end(),
                     [](const FrameSize& a, const FrameSize& b) { return a.h > b.h; });
    int widest = 0;
    for (const FrameSize& f : frames) {
        widest = std::max(widest, f.w + 2 * gap);
    }
    // The narrowest power-of-two width whose packing is no taller than wide, so a sheet stays
    // within 4096 x 4096 (the common texture limit of phones) while it can.
    SheetLayout fallback;
    for (int width = 1024; width <= 8192; width *= 2) {
        if (width < widest) {
            continue;
        }
        SheetLayout layout = packAtWidth(frames, width, gap);
        if (layout.height <= width) {
            return layout;
        }
        // Keeps the latest packing that was too tall. Its width stays 0 when widest exceeds 8192
        // and no width was tried; the sheet then gets exactly widest.
        fallback = std::move(layout);
    }
    return fallback.width > 0 ? fallback : packAtWidth(frames, widest, gap);
}

std::string sheetPlist(const SheetLayout& layout, const std::string& textureFileName) {
    std::ostringstream out;
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
           "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
           "<plist version=\"1.0\">\n<dict>\n  <key>frames</key>\n  <dict>\n";
    // The map yields the names sorted, so the order of packing does not show in the text. Frames
    // are stored whole and upright, hence the zero offset and a source size equal to the frame's
    // own.
    for (const auto& [name, r] : layout.frames) {
        out << "    <key>" << escapeXml(name) << "</key>\n    <dict>\n"
            << "      <key>frame</key><string>" << rectText(r) << "</string>\n"
            << "      <key>offset</key><string>{0,0}</string>\n"
            << "      <key>rotated</key><false/>\n"
            << "      <key>sourceColorRect</key><string>{{0,0},{" << r.w << ',' << r.h
            << "}}</string>\n"
            << "      <key>sourceSize</key><string>{" << r.w << ',' << r.h << "}</string>\n"
            << "    </dict>\n";
    }
    out << "  </dict>\n  <key>metadata</key>\n  <dict>\n"
        << "    <key>format</key><integer>2</integer>\n"
        << "    <key>size</key><string>{" << layout.width << ',' << layout.height << "}</string>\n"
        << "    <key>textureFileName</key><string>" << escapeXml(textureFileName) << "</string>\n"
        << "  </dict>\n</dict>\n</plist>\n";
    return out.str();
}

namespace {

struct DocDeleter {
    void operator()(xmlDoc* d) const { xmlFreeDoc(d); }
};

bool isElement(const xmlNode* n, const char* name) {
    return n != nullptr && n->type == XML_ELEMENT_NODE &&
           xmlStrcmp(n->name, reinterpret_cast<const xmlChar*>(name)) == 0;
}

// Skips the whitespace text between tags. A node that is already an element comes back itself, so
// callers step on with n->next.
const xmlNode* nextElement(const xmlNode* n) {
    while (n != nullptr && n->type != XML_ELEMENT_NODE) {
        n = n->next;
    }
    return n;
}

std::string content(const xmlNode* n) {
    xmlChar* text = xmlNodeGetContent(n);
    std::string value = text != nullptr ? reinterpret_cast<const char*>(text) : "";
    xmlFree(text);
    return value;
}

// Calls visit(key, valueNode) for each entry of a <dict>.
template <typename Visit>
void forEachEntry(const xmlNode* dict, Visit visit) {
    for (const xmlNode* k = nextElement(dict->children); k != nullptr;) {
        const xmlNode* v = nextElement(k->next);
        // The walk ends quietly at the first element that is not a key followed by a value;
        // entries visited before it stay in effect.
        if (!isElement(k, "key") || v == nullptr) {
            return;
        }
        visit(content(k), v);
        k = nextElement(v->next);
    }
}

bool parseRect(const std::string& text, Rect& r) {
    return std::sscanf(text.c_str(), "{{%d,%d},{%d,%d}}", &r.x, &r.y, &r.w, &r.h) == 4;
}

}  // namespace

std::optional<SheetInfo> readSheetPlist(const std::string& path, std::string* error) {
    const auto fail = [&](const std::string& why) -> std::optional<SheetInfo> {
        if (error != nullptr) {
            *error = why;
        }
        return std::nullopt;
    };
    std::unique_ptr<xmlDoc, DocDeleter> doc(xmlReadFile(
        path.c_str(), nullptr, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
    if (!doc) {
        return fail("not XML: " + path);
    }
    const xmlNode* root = xmlDocGetRootElement(doc.get());
    const xmlNode* top = root != nullptr ? nextElement(root->children) : nullptr;
    if (!isElement(root, "plist") || !isElement(top, "dict")) {
        return fail("not a property list with a top dict: " + path);
    }
    SheetInfo info;
    bool sawFrames = false, sawMetadata = false;
    bool badFrame = false;
    // A visitor cannot stop the walk, so problems are gathered in flags and judged once at the
    // end. The two sections may come in either order.
    forEachEntry(top, [&](const std::string& key, const xmlNode* value) {
        if (key == "frames" && isElement(value, "dict")) {
            sawFrames = true;
            forEachEntry(value, [&](const std::string& name, const xmlNode* frame) {
                Rect r;
                bool found = false;
                forEachEntry(frame, [&](const std::string& k, const xmlNode* v) {
                    if (k == "frame") {
                        found = parseRect(content(v), r);
                    }
                });
                badFrame = badFrame || !found;
                info.frames[name] = r;
            });
        } else if (key == "metadata" && isElement(value, "dict")) {
            sawMetadata = true;
            forEachEntry(value, [&](const std::string& k, const xmlNode* v) {
                if (k == "textureFileName") {
                    info.textureFileName = content(v);
                } else if (k == "size") {
                    std::sscanf(content(v).c_str(), "{%d,%d}", &info.width, &info.height);
                }
            });
        }
    });
    // An empty frames dict passes, but a single frame without a readable rectangle rejects the
    // whole sheet.
    if (!sawFrames || !sawMetadata || badFrame || info.textureFileName.empty() || info.width <= 0) {
        return fail("incomplete sheet property list: " + path);
    }
    return info;
}

}  // namespace assetgen
