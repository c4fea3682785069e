/*
 * Counts the leaf positions reached from a given position at a fixed depth, as a check on move
 * generation. Arguments are parsed and tested first, then the position is set in the engine, and
 * only then does the count run on it.
 */
#include <charconv>
#include <cinttypes>
#include <cstdio>
#include <vector>

#include "engine/perft.h"
#include "tools/engine/commands.h"
#include "tools/engine/position_arg.h"

namespace tools {

// Deeper than this would run for days; the limit also keeps a typo from hanging a script.
constexpr int MAX_PERFT_DEPTH = 9;

int perft_command(std::span<const std::string_view> args) {
    bool divide = true;
    std::vector<std::string_view> rest;
    // The flag may stand anywhere. Any other word counts as positional, so a mistyped flag makes
    // the count wrong and brings up the usage text.
    for (const std::string_view a : args) {
        if (a == "--no-divide")
            divide = false;
        else
            rest.push_back(a);
    }
    int depth = 0;
    if (rest.size() != 2) {
        std::fputs("usage: tavlon-engine perft \"<FEN>\"|startpos <depth> [--no-divide]\n", stderr);
        return 2;
    }
    const auto [end, ec] = std::from_chars(rest[1].data(), rest[1].data() + rest[1].size(), depth);
    // The whole word must be a number: "5x" stops before the end and is refused, as are 0 and 10.
    if (ec != std::errc() || end != rest[1].data() + rest[1].size() || depth < 1 ||
        depth > MAX_PERFT_DEPTH) {
        std::fprintf(stderr, "tavlon-engine: depth must be 1..%d\n", MAX_PERFT_DEPTH);
        return 2;
    }
    if (!set_position_arg(rest[0])) return 2;
    std::uint64_t total = 0;
    if (divide) {
        for (const engine::PerftDivide& d : engine::perft_divide(depth)) {
            std::printf("%s: %" PRIu64 "\n", engine::move_text(d.move).c_str(), d.nodes);
            // The total is the sum over the root moves, so this path needs no second search.
            total += d.nodes;
        }
    } else {
        total = engine::perft(depth);
    }
    std::printf("nodes %" PRIu64 "\n", total);
    return 0;
}

}  // namespace tools
