#pragma once

#include <span>
#include <string_view>

// Subcommands of tavlon-engine. Each takes the arguments after its name and returns the
// process exit code: 0 done, 2 bad arguments or position text.
namespace tools {

int perft_command(std::span<const std::string_view> args);
int eval_command(std::span<const std::string_view> args);

}  // namespace tools
