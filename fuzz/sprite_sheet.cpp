// The property-list sprite sheet reader. Whatever it accepts must give frames whose texture
// regions can be worked out: finite numbers, no size below zero.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/FuzzCheck.h"
#include "platform/core/SpriteFrame.h"

namespace {

bool finite(const platform::Rect& r) {
    return std::isfinite(r.origin.x) && std::isfinite(r.origin.y) && std::isfinite(r.size.width) &&
           std::isfinite(r.size.height);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view xml(reinterpret_cast<const char*>(data), size);
    std::string error;
    const auto sheet = platform::parseSpriteSheet(xml, &error);
    if (!sheet) {
        FUZZ_CHECK(!error.empty());
        return 0;
    }
    for (const auto& [name, g] : sheet->frames) {
        FUZZ_CHECK(finite(g.rect) && g.rect.size.width >= 0 && g.rect.size.height >= 0);
        FUZZ_CHECK(std::isfinite(g.offset.x) && std::isfinite(g.offset.y));
        const platform::Rect whole{{0, 0}, g.rect.size};
        FUZZ_CHECK(finite(g.storedRegion(whole)));
    }
    return 0;
}
