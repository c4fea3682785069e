#include <cstdio>
#include <iostream>
#include <string_view>
#include <vector>

#include "tools/engine/Bench.h"
#include "tools/engine/UcciSession.h"
#include "tools/engine/commands.h"

namespace {

int bench_command(std::span<const std::string_view> args) {
    int level = 6;
    if (!args.empty()) {
        level = 0;
        for (const char c : args[0]) {
            if (c < '0' || c > '9' || level > 100) return 2;
            level = level * 10 + (c - '0');
        }
    }
    return tools::runBench(level, std::cout);
}

struct Command {
    std::string_view name;
    int (*run)(std::span<const std::string_view> args);
    std::string_view usage;
};

constexpr Command kCommands[] = {
    {"perft", tools::perft_command, "perft \"<FEN>\"|startpos <depth> [--no-divide]"},
    {"eval", tools::eval_command, "eval \"<FEN>\"|startpos"},
    {"bench", bench_command, "bench [level 1..8, default 6]"},
    {"book", tools::book_command, "book [\"<FEN>\"|startpos]"},
};

int usage() {
    std::fputs("usage:\n  tavlon-engine            (UCCI, or UCI after \"uci\", on stdin/stdout)\n",
               stderr);
    for (const Command& c : kCommands)
        std::fprintf(stderr, "  tavlon-engine %.*s\n", static_cast<int>(c.usage.size()),
                     c.usage.data());
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    if (args.empty()) return tools::runProtocol(std::cin, std::cout);
    for (const Command& c : kCommands)
        if (args[0] == c.name) return c.run(std::span<const std::string_view>(args).subspan(1));
    return usage();
}
