/*
 * Chooses the subcommand from the first argument, hands it the remaining words and returns its
 * exit code.
 */
#include <iostream>
#include <string>
#include <vector>

#include "Commands.h"

namespace {

constexpr const char* kUsageText =
    "usage: tavlon-record show FILE.json|FILE.pgn [-o OUT]\n"
    "       tavlon-record from-pgn FILE.pgn [-o OUT.jsonl | -o FOLDER]\n"
    "       tavlon-record to-pgn FILE.json [-o OUT.pgn] [--notation chinese|wxf|iccs]\n"
    "                                   [--encoding utf8|gbk|big5]\n"
    "Record files hold one record JSON object, or one per line. PGN input may be UTF-8, GBK\n"
    "or Big5; moves in ICCS, WXF or Chinese notation.\n";

}  // namespace

int main(int argc, char** argv) {
    // Without a command both ends are `argv + 1`, which gives an empty list instead of reaching
    // past the array.
    const std::vector<std::string> args(argv + std::min(argc, 2), argv + argc);
    const std::string command = argc >= 2 ? argv[1] : "";
    if (command == "show") return showCommand(args);
    if (command == "from-pgn") return fromPgnCommand(args);
    if (command == "to-pgn") return toPgnCommand(args);
    if (command == "-h" || command == "--help" || command == "help") {
        std::cout << kUsageText;
        return 0;
    }
    // An unknown or absent command is an error: usage on stderr and code 2, where requested help
    // goes to stdout with 0.
    std::cerr << kUsageText;
    return 2;
}
