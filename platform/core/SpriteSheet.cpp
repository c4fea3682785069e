/*
 * Reads property-list sprite sheets and maps rectangles of an upright picture to the texture area
 * that stores them. parseSpriteSheet() parses the XML, readValue() copies it into a tree of
 * PlistValue, and readFrame() interprets each frame by the sheet's format number. The small
 * accessors between them turn missing or mistyped values into null, zero or nothing, so
 * readFrame() decides what is optional. One unusable frame refuses the whole sheet.
 */
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <map>
#include <memory>

#include "platform/core/SpriteFrame.h"
#include "platform/core/Texture.h"

namespace platform {

namespace {

// The subset of property-list values a sheet uses.
struct PlistValue {
    // Tells which field below holds the value. Other stands for unknown elements and for values
    // nested too deeply.
    enum class Kind { String, Number, Bool, Dict, Array, Other } kind = Kind::Other;
    std::string text;
    double number = 0;
    bool flag = false;
    std::map<std::string, PlistValue, std::less<>> dict;

    // Gives null for a missing key and also for a value that is no dictionary, whose map is empty,
    // so callers need not check the kind first. The pointer refers into this value and lasts no
    // longer than it.
    const PlistValue* get(std::string_view key) const {
        const auto it = dict.find(key);
        return it == dict.end() ? nullptr : &it->second;
    }
};

std::string nodeText(const xmlNode* node) {
    xmlChar* content = xmlNodeGetContent(node);
    std::string out = content ? reinterpret_cast<const char*>(content) : "";
    // libxml2 hands over a copy that the caller must release, here after its text has been copied
    // to the string.
    xmlFree(content);
    return out;
}

bool named(const xmlNode* node, const char* name) {
    // The type is tested first because text and comment nodes carry names as well.
    return node->type == XML_ELEMENT_NODE &&
           xmlStrcmp(node->name, reinterpret_cast<const xmlChar*>(name)) == 0;
}

// Sheets are shallow; the limit keeps a hostile file from recursing the stack away.
constexpr int kMaxDepth = 16;

PlistValue readValue(const xmlNode* node, int depth) {
    PlistValue v;
    // The top dictionary has depth 0, "frames" 1, a frame 2 and its fields 3, well under the
    // limit. Anything deeper comes back as Other.
    if (depth > kMaxDepth) return v;
    if (named(node, "string")) {
        v.kind = PlistValue::Kind::String;
        v.text = nodeText(node);
    } else if (named(node, "integer") || named(node, "real")) {
        v.kind = PlistValue::Kind::Number;
        // Geometry is kept in floats: anything a float cannot hold (inf, nan, 1e300) reads as 0,
        // which no frame accepts as a size.
        const double n = std::strtod(nodeText(node).c_str(), nullptr);
        v.number = std::isfinite(n) && std::abs(n) <= std::numeric_limits<float>::max() ? n : 0;
    } else if (named(node, "true") || named(node, "false")) {
        v.kind = PlistValue::Kind::Bool;
        v.flag = named(node, "true");
    } else if (named(node, "dict")) {
        v.kind = PlistValue::Kind::Dict;
        std::string key;
        // Pairs each key with the element that follows it. A value without a key is skipped, of
        // two keys in a row the later counts, and a repeated key keeps its last value.
        bool haveKey = false;
        for (const xmlNode* c = node->children; c; c = c->next) {
            if (c->type != XML_ELEMENT_NODE) continue;
            if (named(c, "key")) {
                key = nodeText(c);
                haveKey = true;
            } else if (haveKey) {
                v.dict.insert_or_assign(key, readValue(c, depth + 1));
                haveKey = false;
            }
        }
    } else if (named(node, "array")) {
        // Only the kind is recorded; the items are not read.
        v.kind = PlistValue::Kind::Array;
    }
    return v;
}

// "{{x,y},{w,h}}", "{x,y}" and the like: the numbers in order.
std::vector<float> numbersIn(std::string_view text) {
    std::vector<float> out;
    // strtof needs a terminated string, which a string_view does not promise.
    const std::string s(text);
    const char* p = s.c_str();
    while (*p) {
        if ((*p >= '0' && *p <= '9') || *p == '-' || *p == '+' || *p == '.') {
            char* end = nullptr;
            const float f = std::strtof(p, &end);
            // A lone sign or point is no number and consumes nothing; stepping over it keeps the
            // loop from standing still.
            if (end == p) {
                ++p;
                continue;
            }
            out.push_back(std::isfinite(f) ? f : 0.0f);  // "+nan", "1e39": as above
            p = end;
        } else {
            ++p;
        }
    }
    return out;
}

std::optional<Rect> rectOf(const PlistValue* v) {
    if (!v || v->kind != PlistValue::Kind::String) return std::nullopt;
    const auto n = numbersIn(v->text);
    // The count must match exactly, so "{1,2}" is refused here while "{{2,4},{30,40}}" gives
    // origin (2, 4) and size 30x40.
    if (n.size() != 4) return std::nullopt;
    return Rect{{n[0], n[1]}, {n[2], n[3]}};
}

std::optional<Vec2> pairOf(const PlistValue* v) {
    if (!v || v->kind != PlistValue::Kind::String) return std::nullopt;
    const auto n = numbersIn(v->text);
    if (n.size() != 2) return std::nullopt;
    return Vec2{n[0], n[1]};
}

// Missing or non-numeric values read as 0, which readFrame() refuses as a width or height but
// accepts as a position or offset.
float numberOf(const PlistValue* v) {
    return v && v->kind == PlistValue::Kind::Number ? static_cast<float>(v->number) : 0.0f;
}

// Accepts a boolean element or a non-zero number; a string counts as false, whatever it says.
bool flagOf(const PlistValue* v) {
    if (!v) return false;
    if (v->kind == PlistValue::Kind::Bool) return v->flag;
    return v->kind == PlistValue::Kind::Number && v->number != 0;
}

// The format chooses the key names and whether a frame can be rotated: formats 0 and 1 leave it
// upright. In formats 1 to 3 the rectangle is required, while the offset defaults to zero and the
// source size to the rectangle's size.
std::optional<FrameGeometry> readFrame(const PlistValue& f, int format) {
    FrameGeometry g;
    if (format == 0) {
        g.rect = {{numberOf(f.get("x")), numberOf(f.get("y"))},
                  {numberOf(f.get("width")), numberOf(f.get("height"))}};
        g.offset = {numberOf(f.get("offsetX")), numberOf(f.get("offsetY"))};
        // Negative original sizes are taken by their magnitude.
        g.originalSize = {std::abs(numberOf(f.get("originalWidth"))),
                          std::abs(numberOf(f.get("originalHeight")))};
    } else if (format == 1 || format == 2) {
        const auto rect = rectOf(f.get("frame"));
        if (!rect) return std::nullopt;
        g.rect = *rect;
        g.offset = pairOf(f.get("offset")).value_or(Vec2{});
        g.rotated = format == 2 && flagOf(f.get("rotated"));
        const auto source = pairOf(f.get("sourceSize"));
        g.originalSize = source ? Size{source->x, source->y} : g.rect.size;
    } else if (format == 3) {
        const auto rect = rectOf(f.get("textureRect"));
        if (!rect) return std::nullopt;
        g.rect = *rect;
        g.offset = pairOf(f.get("spriteOffset")).value_or(Vec2{});
        g.rotated = flagOf(f.get("textureRotated"));
        const auto source = pairOf(f.get("spriteSourceSize"));
        g.originalSize = source ? Size{source->x, source->y} : g.rect.size;
    } else {
        return std::nullopt;
    }
    if (g.rect.size.width <= 0 || g.rect.size.height <= 0 || g.rect.origin.x < 0 ||
        g.rect.origin.y < 0) {
        return std::nullopt;
    }
    // A missing or empty original size means the picture is treated as untrimmed.
    if (g.originalSize.width <= 0 || g.originalSize.height <= 0) g.originalSize = g.rect.size;
    return g;
}

struct DocDeleter {
    void operator()(xmlDoc* d) const { xmlFreeDoc(d); }
};

}  // namespace

// For a rotated frame at (10, 20) with upright size 30x50, the part at (5, 0) sized 10x8 is stored
// at x = 10 + 50 - 8 = 52, y = 20 + 5 = 25, sized 8x10. The part's bottom edge becomes the left
// edge in the texture, hence maxY().
Rect FrameGeometry::storedRegion(Rect part) const {
    if (!rotated)
        return {{rect.origin.x + part.origin.x, rect.origin.y + part.origin.y}, part.size};
    // Upright (u, v from the top) sits at texture (x + h - v, y + u).
    return {{rect.origin.x + rect.size.height - part.maxY(), rect.origin.y + part.origin.x},
            {part.size.height, part.size.width}};
}

SpriteFrame frameForTexture(std::shared_ptr<Texture> texture) {
    SpriteFrame f;
    // A null texture gives a frame of zero size. The size is read before the pointer is moved away
    // below.
    if (texture) {
        const Size size{static_cast<float>(texture->pixelWidth()),
                        static_cast<float>(texture->pixelHeight())};
        f.geometry.rect = {{0, 0}, size};
        f.geometry.originalSize = size;
    }
    f.texture = std::move(texture);
    return f;
}

std::optional<SheetFile> parseSpriteSheet(std::string_view xml, std::string* error) {
    auto fail = [error](std::string why) -> std::optional<SheetFile> {
        if (error) *error = std::move(why);
        return std::nullopt;
    };
    // No network access and no entity expansion: a sheet is plain data.
    std::unique_ptr<xmlDoc, DocDeleter> doc(
        xmlReadMemory(xml.data(), static_cast<int>(xml.size()), "sheet.plist", nullptr,
                      XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
    if (!doc) return fail("not well-formed XML");
    // Entities would be expanded when text is read, so a few nested ones could blow up to
    // gigabytes; a sheet never needs any.
    if (doc->intSubset && doc->intSubset->entities) return fail("entity declarations in a sheet");
    const xmlNode* root = xmlDocGetRootElement(doc.get());
    if (!root || !named(root, "plist")) return fail("no <plist> root element");
    // Whitespace between tags forms text nodes of its own, so the first child is often not the
    // dictionary.
    const xmlNode* top = root->children;
    while (top && top->type != XML_ELEMENT_NODE) top = top->next;
    if (!top || !named(top, "dict")) return fail("the plist holds no dictionary");
    const PlistValue sheet = readValue(top, 0);

    const PlistValue* frames = sheet.get("frames");
    if (!frames || frames->kind != PlistValue::Kind::Dict) return fail("no \"frames\" dictionary");
    SheetFile out;
    // A sheet without metadata, or whose metadata has no format number, is read as format 0.
    int format = 0;
    if (const PlistValue* meta = sheet.get("metadata")) {
        // Only formats 0 to 3 exist; others refuse every frame below.
        const float number = numberOf(meta->get("format"));
        // The range is checked before the cast because converting a float too large for an int is
        // undefined. Fractions are cut off, so 2.5 counts as 2.
        format = number >= 0 && number <= 3 ? static_cast<int>(number) : -1;
        // The second name is consulted only when the first is absent or no string.
        if (const PlistValue* name = meta->get("textureFileName");
            name && name->kind == PlistValue::Kind::String) {
            out.textureFile = name->text;
        } else if (const PlistValue* real = meta->get("realTextureFileName");
                   real && real->kind == PlistValue::Kind::String) {
            out.textureFile = real->text;
        }
    }
    // The map is ordered by key, so frames come out sorted by name and not in file order.
    for (const auto& [name, value] : frames->dict) {
        if (value.kind != PlistValue::Kind::Dict) return fail("frame \"" + name + "\" is no dict");
        const auto g = readFrame(value, format);
        if (!g) return fail("frame \"" + name + "\" has no usable rectangle");
        out.frames.emplace_back(name, *g);
    }
    return out;
}

}  // namespace platform
