#include <cstdio>

#include "engine/evaluate.h"
#include "engine/types.h"
#include "tools/engine/commands.h"
#include "tools/engine/position_arg.h"

namespace tools {

int eval_command(std::span<const std::string_view> args) {
    if (args.size() != 1) {
        std::fputs("usage: tavlon-engine eval \"<FEN>\"|startpos\n", stderr);
        return 2;
    }
    if (!set_position_arg(args[0])) return 2;
    // A full window, so every pattern term is computed.
    std::printf("%d\n", engine::evaluate_(-engine::INFINITYA, engine::INFINITYA));
    return 0;
}

}  // namespace tools
