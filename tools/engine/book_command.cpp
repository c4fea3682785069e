/*
 * Prints what the opening book holds. With no argument it gives totals for the whole book; with a
 * position it sets that position in the engine and lists the book moves found there, so the
 * position must be set before the lookup. Bad arguments or a bad position return 2.
 */
#include <cstdio>

#include "engine/book.h"
#include "tools/engine/commands.h"
#include "tools/engine/position_arg.h"

namespace tools {
namespace {

void print_summary() {
    const engine::BookStats stats = engine::book_stats(engine::_arybook);
    std::printf("entries %d\nlocks %d\nlargest group %d\n", stats.entries, stats.locks,
                stats.largest_group);
    // A game count of 0 marks a book built from the start position alone, so there is no ply range
    // to print.
    if (engine::_bookorigin.games == 0)
        std::printf("source start position only (built without master games)\n");
    else
        std::printf("source %d master games, plies 1..%d\n", engine::_bookorigin.games,
                    engine::_bookorigin.plies);
}

void print_moves() {
    const engine::BookChoice choice = engine::book_candidates(engine::_arybook);
    // Returning here also means that the shares below are worked out only when there is at least
    // one candidate.
    if (choice.candidates.empty()) {
        std::printf("no book moves\n");
        return;
    }
    std::printf("%zu book moves%s, total weight %d\n", choice.candidates.size(),
                choice.mirrored ? " (from the mirror image)" : "", choice.total);
    // Each line shows the move, its weight and its share of the total: weight 3 of 12 prints as
    // 25.0%.
    for (const engine::BookCandidate& c : choice.candidates)
        std::printf("%s %d %.1f%%\n", engine::move_text(c.move).c_str(), c.weight,
                    100.0 * c.weight / choice.total);
}

}  // namespace

int book_command(std::span<const std::string_view> args) {
    if (args.size() > 1) {
        std::fputs("usage: tavlon-engine book [\"<FEN>\"|startpos]\n", stderr);
        return 2;
    }
    if (args.empty()) {
        print_summary();
        return 0;
    }
    if (!set_position_arg(args[0])) return 2;
    print_moves();
    return 0;
}

}  // namespace tools
