#pragma once

#include <string>
#include <vector>

// The subcommands of tavlon-record; each answers the process exit code.
int showCommand(const std::vector<std::string>& args);
int fromPgnCommand(const std::vector<std::string>& args);
int toPgnCommand(const std::vector<std::string>& args);
