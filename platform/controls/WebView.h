#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/controls/HtmlLayout.h"
#include "platform/controls/ScrollView.h"
#include "platform/controls/TtfTextMeasure.h"

namespace platform {

class Resources;

// Shows an HTML document held as a string: headings, paragraphs, lists, bold and italic
// text, links and rules, wrapped to the view's width (Chinese text between any two
// characters) and scrolled by the finger. A tap on a link hands its address to the link
// opener, which by default opens web and mail links with the desktop's opener.
class WebView : public ScrollView {
  public:
    using LinkOpener = std::function<void(const std::string& url)>;

    explicit WebView(Resources& resources);
    ~WebView() override;
    static std::unique_ptr<WebView> create(Resources& resources) {
        return std::make_unique<WebView>(resources);
    }

    // `baseUrl` resolves relative links; empty, only absolute ones can be opened.
    void loadHTMLString(std::string_view html, std::string_view baseUrl = {});
    void setBounces(bool bounces) { setBounceEnabled(bounces); }
    void setContentSize(Size size) override;
    void setLinkOpener(LinkOpener opener) { opener_ = std::move(opener); }
    // Sizes of text and margins in points; the document's own sizes are relative to these.
    void setPageStyle(const HtmlLayoutStyle& style);
    // Empty: the machine's CJK-capable system font.
    void setFontFile(std::string file);

    const HtmlDocument& document() const { return document_; }
    const HtmlLayout& pageLayout() const { return layout_; }
    // Scrolls so that the block holding anchor `name` ("#name" links) is at the top.
    bool scrollToAnchor(std::string_view name, float seconds = 0.3f);
    // A point of the page (origin at its top left, y down) in world coordinates.
    Vec2 pageToWorld(Vec2 page) const;

    // Web and mail addresses only: anything else (scripts, files, app schemes) is refused.
    static bool isOpenableUrl(std::string_view url);
    // The default opener: SDL's desktop URL opener, for openable addresses.
    static void openWithDesktop(const std::string& url);

  protected:
    void draw(Renderer& renderer, const Affine& world, Color4B tint) override;
    void onOwnTouch(TouchPhase phase, const Touch& touch) override;

  private:
    class Page;

    void relayout();
    std::string resolve(const std::string& href) const;

    Resources& resources_;
    TtfTextMeasure measure_;
    HtmlLayoutStyle style_;
    HtmlDocument document_;
    HtmlLayout layout_;
    std::string baseUrl_;
    LinkOpener opener_;
    Page* page_ = nullptr;
    float laidWidth_ = -1;
};

}  // namespace platform
