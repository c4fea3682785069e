/*
 * Shows an HTML document as a scrolling page: the text is parsed once, wrapped to the view's
 * width, and drawn fragment by fragment from cached textures. Loading, a new style, a new font or
 * a new width leads to relayout, which replaces the shared layout and then makes the page node
 * drop its textures. Layout rows count down from the page top while nodes count up from the
 * bottom, so drawing, touches and anchors all flip y by the layout height. A tap is mapped back to
 * a link area, which either scrolls to an anchor or passes a resolved address to the opener.
 */
#include "platform/controls/WebView.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cctype>
#include <cmath>

#include "platform/core/Log.h"
#include "platform/core/Renderer.h"
#include "platform/core/Texture.h"

namespace platform {

namespace {

constexpr Color4B kRuleColour{214, 210, 200, 255};
constexpr HtmlColor kPageColour{255, 255, 255, 255};

Color4B tinted(HtmlColor c, Color4B tint) {
    return {mul8(c.r, tint.r), mul8(c.g, tint.g), mul8(c.b, tint.b), mul8(c.a, tint.a)};
}

// Takes whatever precedes the first colon, without checking that it is a well-formed scheme:
// "HTTPS:x" gives "https", and text with no colon gives an empty string.
std::string lowerScheme(std::string_view url) {
    const auto colon = url.find(':');
    if (colon == std::string_view::npos) return {};
    std::string scheme(url.substr(0, colon));
    // The cast matters because tolower is undefined for negative char values.
    for (char& c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return scheme;
}

}  // namespace

// The laid-out document. Each fragment is rasterised the first time it scrolls into view and
// kept, so scrolling costs only blits.
class WebView::Page final : public Node {
  public:
    // Keeps references, not copies: the view assigns new layouts into the same object, so they
    // stay valid, but reset must follow each assignment.
    Page(const HtmlLayout& layout, const TtfTextMeasure& measure)
        : layout_(layout), measure_(measure) {}

    // Numbers the fragments of all lines in one flat array. Lines with 2, 0 and 3 fragments get
    // offsets 0, 2 and 2, and 5 slots. Clearing first is essential: resize alone would keep old
    // slots, and with them the previous page's text.
    void reset() {
        textures_.clear();
        offsets_.clear();
        std::size_t total = 0;
        for (const LineBox& line : layout_.lines) {
            offsets_.push_back(total);
            total += line.fragments.size();
        }
        textures_.resize(total);
        setContentSize({layout_.width, layout_.height});
    }

    // The link under the finger, drawn with a light box behind it; empty for none.
    void setPressedLink(std::string href) { pressedLink_ = std::move(href); }

    // The page rows (y down from the page top) the view shows; only they are drawn.
    void setVisibleRows(float top, float bottom) {
        visibleTop_ = top;
        visibleBottom_ = bottom;
    }

  protected:
    void draw(Renderer& renderer, const Affine& world, Color4B tint) override {
        const float height = layout_.height;
        const float scale = measure_.pixelsPerPoint();
        if (!pressedLink_.empty()) {
            for (const LinkArea& area : layout_.links) {
                // Matching is by address, so every area with the pressed href lights up, including
                // those of another link to the same target.
                if (area.href != pressedLink_) continue;
                renderer.fillRect(world,
                                  Rect{{area.x - 2, height - area.y - area.height},
                                       {area.width + 4, area.height}},
                                  Color4B{25, 118, 210, mul8(48, tint.a)});
            }
        }
        // Lines are in page order: skip to the first one that reaches the visible rows.
        const auto first = std::lower_bound(
            layout_.lines.begin(), layout_.lines.end(), visibleTop_,
            [](const LineBox& line, float top) { return line.y + line.height < top; });
        for (auto it = first; it != layout_.lines.end() && it->y <= visibleBottom_; ++it) {
            const LineBox& line = *it;
            const auto lineIndex = static_cast<std::size_t>(it - layout_.lines.begin());
            if (line.kind == BlockKind::Rule) {
                renderer.fillRect(
                    world, Rect{{line.x, height - line.y - line.height}, {line.width, line.height}},
                    Color4B{kRuleColour.r, kRuleColour.g, kRuleColour.b,
                            mul8(kRuleColour.a, tint.a)});
                continue;
            }
            for (std::size_t f = 0; f < line.fragments.size(); ++f) {
                const LineFragment& frag = line.fragments[f];
                Texture* texture = textureFor(offsets_[lineIndex] + f, frag);
                const Color4B colour = tinted(frag.style.color, tint);
                const float ascent = measure_.ascent(frag.font);
                const float left = line.x + frag.x;
                // Subtracting the fragment's own ascent puts different fonts of one line on a
                // common baseline: baseline 16 and ascent 12 start the glyphs 4 below the line's
                // top.
                const float top = line.y + line.baseline - ascent;
                if (texture) {
                    // The size comes from the texture rather than frag.width, so glyphs are not
                    // stretched where the two differ. At scale 2, 48 pixels become 24 points.
                    const float w = static_cast<float>(texture->pixelWidth()) / scale;
                    const float h = static_cast<float>(texture->pixelHeight()) / scale;
                    const Rect source{{0, 0},
                                      {static_cast<float>(texture->pixelWidth()),
                                       static_cast<float>(texture->pixelHeight())}};
                    renderer.drawTexture(*texture, world, Rect{{left, height - top - h}, {w, h}},
                                         source, false, colour);
                }
                if (frag.style.underline && !frag.isMarker) {
                    // A 14-point font gets a 1-point line and a 28-point font 2 points; smaller
                    // fonts stay at 1. The line is drawn even when the fragment has no texture.
                    const float thickness = std::max(1.0f, frag.font.size / 14);
                    const float y = line.y + line.baseline + thickness * 1.5f;
                    renderer.fillRect(world,
                                      Rect{{left, height - y - thickness}, {frag.width, thickness}},
                                      colour);
                }
            }
        }
    }

  private:
    // Returns a pointer the slot owns, valid until the next reset, or null when there is nothing
    // to draw.
    Texture* textureFor(std::size_t index, const LineFragment& frag) {
        if (index >= textures_.size()) return nullptr;
        auto& slot = textures_[index];
        if (slot.tried) return slot.texture.get();
        // Set before the attempt, so a fragment that fails is not rendered and logged again on
        // each frame.
        slot.tried = true;
        // The font is shared between styles, so it must be rendered before anything else asks for
        // a style.
        TTF_Font* font = measure_.styledFont(frag.font);
        if (!font || frag.text.empty()) return nullptr;
        // White glyphs let the colour passed to drawTexture decide the final colour, so a change
        // of tint needs no new texture.
        SDL_Surface* surface =
            TTF_RenderUTF8_Blended(font, frag.text.c_str(), SDL_Color{255, 255, 255, 255});
        if (!surface) {
            logWarning("webview", "cannot render text: ", TTF_GetError());
            return nullptr;
        }
        slot.texture = std::make_unique<Texture>(SurfacePtr(surface));
        return slot.texture.get();
    }

    struct Slot {
        std::unique_ptr<Texture> texture;
        bool tried = false;
    };
    const HtmlLayout& layout_;
    const TtfTextMeasure& measure_;
    std::vector<Slot> textures_;
    std::vector<std::size_t> offsets_;
    std::string pressedLink_;
    float visibleTop_ = 0;
    float visibleBottom_ = 0;
};

WebView::WebView(Resources& resources)
    : resources_(resources), measure_(resources, {}), opener_(&WebView::openWithDesktop) {
    style_.baseFontSize = 14;
    style_.pagePadding = 14;
    style_.paragraphSpacing = 9;
    style_.listIndent = 22;
    setBackGroundColorType(BackgroundType::Solid);
    setBackGroundColor({kPageColour.r, kPageColour.g, kPageColour.b});
    // The container takes ownership and page_ is just a pointer to it. Anchor (0, 0) makes the
    // position set in relayout the page's bottom-left corner.
    auto page = std::make_unique<Page>(layout_, measure_);
    page->setAnchorPoint({0, 0});
    page_ = addContent(std::move(page));
    KeyListener keys;
    keys.onReleased = [this](int code) {
        if (!isVisibleInTree()) return;
        // A step of 80% keeps a fifth of the old view on screen: 320 for a view 400 high. Raising
        // y moves the container up and so shows later rows.
        const float step = contentSize().height * 0.8f;
        const Vec2 p = innerContainerPosition();
        if (code == kKeyDownArrow) scrollToPosition({p.x, p.y + step}, 0.2f);
        if (code == kKeyUpArrow) scrollToPosition({p.x, p.y - step}, 0.2f);
    };
    addKeyListener(std::move(keys));
}

WebView::~WebView() = default;

void WebView::setPageStyle(const HtmlLayoutStyle& style) {
    style_ = style;
    relayout();
}

// The font must change before relayout, which measures with it. The document is not parsed again.
void WebView::setFontFile(std::string file) {
    measure_.setFontFile(std::move(file));
    relayout();
}

void WebView::loadHTMLString(std::string_view html, std::string_view baseUrl) {
    document_ = parseHtml(html);
    baseUrl_ = std::string(baseUrl);
    // Falling back to the default colour keeps a previous page's background from staying behind.
    const HtmlColor page = document_.background.value_or(kPageColour);
    setBackGroundColor({page.r, page.g, page.b});
    relayout();
    // Comes after relayout because the offset that shows the top depends on the new container
    // height.
    jumpToTop();
}

void WebView::setContentSize(Size size) {
    // The base must store the size first, since relayout reads the width back from it.
    ScrollView::setContentSize(size);
    if (page_ && size.width != laidWidth_) relayout();
}

// The steps depend on each other: the layout gives the height, the height sizes the container, and
// the container's final height places the page.
void WebView::relayout() {
    if (!page_) return;
    laidWidth_ = contentSize().width;
    // Without a width yet there is nothing to wrap to; the size setter lays out again.
    layout_ = laidWidth_ > 0 ? layoutHtml(document_, laidWidth_, measure_, style_) : HtmlLayout{};
    // Slots and offsets are indexed by line, so they must match the new layout before the next
    // draw.
    page_->reset();
    // The container may end up taller than asked: a page 120 high in a view 300 high gets a
    // container of 300, so the page is placed at y 180.
    setInnerContainerSize({laidWidth_, layout_.height});
    // A short page sits at the top of the view.
    page_->setPosition(0, innerContainerSize().height - layout_.height);
}

// Returns false for an unknown name or a block the current layout does not have. True means the
// scroll was started, not that it has arrived.
bool WebView::scrollToAnchor(std::string_view name, float seconds) {
    const auto it = document_.anchors.find(name);
    if (it == document_.anchors.end() || it->second >= layout_.blockTops.size()) return false;
    // The page row `top` reaches the view's top edge when the container sits at this offset.
    const float top = std::max(0.0f, layout_.blockTops[it->second] - style_.paragraphSpacing);
    // With a view of 400, a container of 1000 and top 250, y is -350. Near the page's end the
    // scroll range stops it earlier.
    const float y = contentSize().height - innerContainerSize().height + top;
    scrollToPosition({innerContainerPosition().x, y}, seconds);
    return true;
}

Vec2 WebView::pageToWorld(Vec2 page) const {
    return page_->convertToWorldSpace({page.x, layout_.height - page.y});
}

void WebView::draw(Renderer& renderer, const Affine& world, Color4B tint) {
    ScrollView::draw(renderer, world, tint);
    const float innerY = innerContainerPosition().y;
    const float pageBottomInInner = page_->position().y;
    // View rows in inner coordinates are [-innerY, -innerY + height]; flip into page rows.
    const float visibleLow = -innerY - pageBottomInInner;
    // Example: view 400, page and container 1000, innerY -600. The inner rows are 600 to 1000,
    // which flip to page rows 0 to 400, the top of the page.
    const float visibleHigh = visibleLow + contentSize().height;
    page_->setVisibleRows(layout_.height - visibleHigh, layout_.height - visibleLow);
}

void WebView::onOwnTouch(TouchPhase phase, const Touch& touch) {
    // Read before the base handles the touch, because handling the end of a touch may clear the
    // flag.
    const bool wasDragging = isDragging();
    ScrollView::onOwnTouch(phase, touch);
    const auto toPage = [this](Vec2 world) {
        const Vec2 local = page_->convertToNodeSpace(world);
        return Vec2{local.x, layout_.height - local.y};
    };
    // The pressed link is looked up again from the start point on each event, so no pointer into
    // the layout is kept across a relayout.
    const Vec2 start = toPage(touch.startLocation);
    const LinkArea* pressed = layout_.linkAt(start.x, start.y);
    switch (phase) {
        case TouchPhase::Began:
            page_->setPressedLink(pressed ? pressed->href : std::string());
            return;
        case TouchPhase::Moved:
            // Once the finger drags the page, the link is no longer being pressed.
            if (isDragging()) page_->setPressedLink({});
            return;
        case TouchPhase::Cancelled:
            page_->setPressedLink({});
            return;
        case TouchPhase::Ended:
            page_->setPressedLink({});
            break;
    }
    if (wasDragging || !pressed) return;
    const Vec2 end = toPage(touch.location);
    // The finger must go down and come up on the same link.
    if (layout_.linkAt(end.x, end.y) != pressed) return;
    // A bare "#" has no name to look up; it falls through, resolve returns it unchanged, and it is
    // refused for having no scheme.
    if (pressed->href.size() > 1 && pressed->href[0] == '#') {
        if (!scrollToAnchor(std::string_view(pressed->href).substr(1))) {
            logWarning("webview", "no anchor ", pressed->href, " on this page");
        }
        return;
    }
    const std::string url = resolve(pressed->href);
    if (!isOpenableUrl(url)) {
        logWarning("webview", "not opening link: ", pressed->href);
        return;
    }
    // The opener may be empty, and calling an empty std::function throws.
    if (opener_) opener_(url);
}

// Joins text without simplifying it, so "../" stays as written. An href with a scheme, an empty
// one or a fragment comes back unchanged, as does any href when there is no base.
std::string WebView::resolve(const std::string& href) const {
    if (!lowerScheme(href).empty() || baseUrl_.empty() || href.empty() || href[0] == '#') {
        return href;
    }
    std::string base = baseUrl_;
    if (href[0] == '/') {
        // From the base's origin: scheme://host
        const auto schemeEnd = base.find("://");
        const auto pathStart =
            schemeEnd == std::string::npos ? std::string::npos : base.find('/', schemeEnd + 3);
        if (pathStart != std::string::npos) base.resize(pathStart);
        return base + href;
    }
    const auto slash = base.rfind('/');
    const auto schemeEnd = base.find("://");
    if (slash != std::string::npos && (schemeEnd == std::string::npos || slash > schemeEnd + 2)) {
        base.resize(slash + 1);
    } else {
        base += '/';
    }
    return base + href;
}

// Accepts three schemes in any letter case; relative addresses have no scheme and are refused.
bool WebView::isOpenableUrl(std::string_view url) {
    const std::string scheme = lowerScheme(url);
    if (scheme != "http" && scheme != "https" && scheme != "mailto") return false;
    // Control characters have no place in an address handed to another program.
    return std::none_of(url.begin(), url.end(),
                        [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; });
}

void WebView::openWithDesktop(const std::string& url) {
    // Checked here too, so the rule holds whichever way this function is reached. It also rules
    // out embedded null characters, which would cut the C string short.
    if (!isOpenableUrl(url)) return;
    if (SDL_OpenURL(url.c_str()) != 0) {
        logWarning("webview", "cannot open ", url, ": ", SDL_GetError());
    }
}

}  // namespace platform
