/*
 * Command line front end of the match runner. main fills a Settings object with defaults, lets key
 * and value pairs override them, checks the result and hands it to run_match, whose return value
 * becomes the exit code. Bad arguments print the usage text and exit with 2, before any engine is
 * started.
 */
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

#include "bench/match/Match.h"

namespace {

// Splits on whitespace alone and gives quotes no meaning: "./engine --hash 64" becomes three
// arguments, and a path with a space in it would be split too.
std::vector<std::string> words(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> out;
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

int usage() {
    std::fputs(
        "usage: match --engine1 CMD --engine2 CMD [--go1 \"go level 5\"] [--go2 \"go level 3\"]\n"
        "             [--name1 N] [--name2 N] [--setup1 CMD] [--setup2 CMD] [--games 200]\n"
        "             [--concurrency 4] [--max-plies 300]\n"
        "             [--openings FILE] [--opening-plies 8-12] [--seed S] [--pgn FILE]\n"
        "Plays engines that speak UCCI or UCI from openings of real games, alternating colours,\n"
        "and prints wins/draws/losses of the first engine with the Elo difference. Each\n"
        "--setup command (repeatable) is sent once after the handshake, e.g.\n"
        "--setup1 \"setoption name Threads value 4\".\n",
        stderr);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    match::Settings settings;
    settings.openingsFile = std::string(TAVLON_DATA_DIR) + "/games/ccpd_master_iccs.txt";
    settings.first.name = "first";
    settings.second.name = "second";
    for (int i = 1; i < argc; ++i) {
        const std::string key = argv[i];
        // Options come strictly in pairs, so a last key without a value, such as a lone --help,
        // ends in the usage text.
        if (i + 1 >= argc) return usage();
        const std::string value = argv[++i];
        if (key == "--engine1")
            settings.first.command = words(value);
        else if (key == "--engine2")
            settings.second.command = words(value);
        else if (key == "--go1")
            settings.first.go = value;
        else if (key == "--go2")
            settings.second.go = value;
        else if (key == "--setup1")
            settings.first.setup.push_back(value);
        else if (key == "--setup2")
            settings.second.setup.push_back(value);
        else if (key == "--name1")
            settings.first.name = value;
        else if (key == "--name2")
            settings.second.name = value;
        else if (key == "--games")
            settings.games = std::atoi(value.c_str());
        else if (key == "--concurrency")
            settings.concurrency = std::atoi(value.c_str());
        else if (key == "--max-plies")
            settings.maxPlies = std::atoi(value.c_str());
        else if (key == "--openings")
            settings.openingsFile = value;
        else if (key == "--seed")
            settings.seed = static_cast<unsigned>(std::atoi(value.c_str()));
        else if (key == "--pgn")
            settings.pgnFile = value;
        else if (key == "--opening-plies") {
            // Both numbers are required: "8-12" sets 8 and 12, while a plain "8" fills only one
            // field and is refused.
            if (std::sscanf(value.c_str(), "%d-%d", &settings.openingMin, &settings.openingMax) !=
                2)
                return usage();
        } else
            return usage();
    }
    // atoi gives 0 for text that is not a number, so "--games abc" is caught here as less than 1.
    // The order of the opening bounds matters because a random length is later drawn between them.
    if (settings.first.command.empty() || settings.second.command.empty() || settings.games < 1 ||
        settings.concurrency < 1 || settings.openingMin < 0 ||
        settings.openingMax < settings.openingMin) {
        return usage();
    }
    return match::run_match(settings);
}
