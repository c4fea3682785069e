/*
 * Picks a subcommand by its exact name from a table, hands it the remaining arguments and returns
 * its exit code. The same table supplies the usage text, which is printed when the name is absent
 * or unknown.
 */
#include <cstdio>
#include <string_view>
#include <vector>

#include "tools/engine/commands.h"

namespace {

struct Command {
    std::string_view name;
    int (*run)(std::span<const std::string_view> args);
    std::string_view usage;
};

constexpr Command kCommands[] = {
    {"perft", tools::perft_command, "perft \"<FEN>\"|startpos <depth> [--no-divide]"},
    {"eval", tools::eval_command, "eval \"<FEN>\"|startpos"},
};

int usage() {
    std::fputs("usage:\n", stderr);
    // A string_view need not end in a zero, so the length is passed along with the pointer.
    for (const Command& c : kCommands)
        std::fprintf(stderr, "  tavlon-engine %.*s\n", static_cast<int>(c.usage.size()),
                     c.usage.data());
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    if (args.empty()) return usage();
    // The name itself is cut off, so a command's args[0] is its first real argument.
    for (const Command& c : kCommands)
        if (args[0] == c.name) return c.run(std::span<const std::string_view>(args).subspan(1));
    return usage();
}
