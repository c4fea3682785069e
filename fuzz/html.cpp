// The web view's HTML reader and its line breaker, with a fixed-advance measure so no font is
// needed. Any text must read as a document whose layout is finite and contains its lines and
// links; the CSS colour reader gets every inline style value on the way.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz/FuzzCheck.h"
#include "platform/controls/HtmlDocument.h"
#include "platform/controls/HtmlLayout.h"
#include "platform/controls/Utf8.h"

namespace {

// Wide characters advance one em, everything else half an em.
class FixedMeasure final : public platform::TextMeasure {
  public:
    float advance(std::string_view text, const platform::RunFont& font) const override {
        float width = 0;
        for (std::size_t at = 0; at < text.size();) {
            const platform::CodePoint cp = platform::decodeUtf8(text, at);
            FUZZ_CHECK(cp.length > 0 && at + cp.length <= text.size());
            at += cp.length;
            width += platform::isWideScript(cp.value) ? font.size : font.size / 2;
        }
        return width;
    }
    float lineHeight(const platform::RunFont& font) const override { return font.size; }
    float ascent(const platform::RunFont& font) const override { return font.size * 0.8f; }
};

bool finite(float a, float b, float c, float d) {
    return std::isfinite(a) && std::isfinite(b) && std::isfinite(c) && std::isfinite(d);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view html(reinterpret_cast<const char*>(data), size);
    platform::parseCssColor(html);
    const platform::HtmlDocument doc = platform::parseHtml(html);
    for (const platform::HtmlBlock& block : doc.blocks)
        for (const platform::TextRun& run : block.runs)
            FUZZ_CHECK(std::isfinite(run.style.fontScale) && run.style.fontScale > 0);

    const FixedMeasure measure;
    for (const float width : {320.0f, 24.0f}) {
        const platform::HtmlLayout layout = platform::layoutHtml(doc, width, measure);
        FUZZ_CHECK(std::isfinite(layout.height) && layout.height >= 0);
        for (const platform::LineBox& line : layout.lines) {
            FUZZ_CHECK(finite(line.x, line.y, line.width, line.height));
            FUZZ_CHECK(line.block < doc.blocks.size());
            FUZZ_CHECK(line.y + line.height <= layout.height + 0.5f);
            for (const platform::LineFragment& f : line.fragments)
                FUZZ_CHECK(std::isfinite(f.x) && std::isfinite(f.width) && f.width >= 0);
        }
        for (const platform::LinkArea& link : layout.links) {
            FUZZ_CHECK(finite(link.x, link.y, link.width, link.height));
            FUZZ_CHECK(!link.href.empty());
        }
    }
    return 0;
}
