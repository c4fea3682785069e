#include <cstdlib>
#include <iostream>
#include <string_view>

#include "tools/engine/Bench.h"
#include "tools/engine/UcciSession.h"

namespace {

int bench(int argc, char** argv) {
    const int level = argc > 2 ? std::atoi(argv[2]) : 6;
    return enginecli::runBench(level, std::cout);
}

struct Command {
    std::string_view name;
    int (*run)(int argc, char** argv);
};

constexpr Command kCommands[] = {
    {"bench", bench},
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return enginecli::runProtocol(std::cin, std::cout);
    for (const Command& command : kCommands) {
        if (command.name == argv[1]) return command.run(argc, argv);
    }
    std::cerr << "usage: tavlon-engine [bench [level]]\n";
    return 2;
}
