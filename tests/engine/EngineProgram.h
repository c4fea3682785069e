#pragma once

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <string>

// Runs the built tavlon-engine with arguments, as a script would, and answers its exit status
// (-1 when it did not exit normally) and standard output.
struct ProgramRun {
    int status;
    std::string out;
};

inline ProgramRun run_engine(const std::string& args) {
    const std::string command = std::string(TAVLON_ENGINE_PROGRAM) + " " + args + " 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return {-1, {}};
    std::string out;
    std::array<char, 4096> buffer{};
    while (std::fgets(buffer.data(), buffer.size(), pipe) != nullptr) out += buffer.data();
    const int status = pclose(pipe);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}
