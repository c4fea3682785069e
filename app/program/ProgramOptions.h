#pragma once

#include <string>
#include <vector>

#include "board/Parsed.h"

namespace app {

// The command line of the app program.
struct ProgramOptions {
    int width = 540;  // the window (frame) in pixels
    int height = 960;
    bool headless = false;
    std::string dataDir;   // the settings store's folder; empty: the user's data folder
    std::string config;    // the network settings file; empty: defaults and environment
    std::string assets;    // the large picture set; empty: beside the program
    std::string script;    // run this script, then end
    std::string shots;     // where a script's screenshots go
    bool timings = false;  // report start-up and each script line's time
    bool help = false;
};

board::Parsed<ProgramOptions> parseProgramOptions(const std::vector<std::string>& args);
const char* programUsage();

}  // namespace app
