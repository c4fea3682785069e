#pragma once

#include <sys/types.h>
#include <string>
#include <vector>

namespace tools {

// A child program spoken to over its standard input and output, one text line at a time.
// Used to drive engines from the match runner and from the protocol tests.
class ChildProcess {
  public:
    // Starts argv[0] (looked up on PATH) with the arguments; running() tells whether it worked.
    explicit ChildProcess(const std::vector<std::string>& argv);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool running() const { return pid_ > 0; }
    // Writes the line and a newline; false when the child no longer reads.
    bool send(const std::string& line);
    // The next output line without its newline; false on end of output or after timeoutMs.
    bool readLine(std::string& line, int timeoutMs);
    // Reads lines until one starts with `prefix`; false on timeout or end of output.
    bool waitFor(const std::string& prefix, std::string& line, int timeoutMs);
    // Closes the input and waits up to timeoutMs for the child to end, then kills it; returns
    // its exit status (-1 if it had to be killed).
    int close(int timeoutMs);

  private:
    pid_t pid_ = -1;
    int in_ = -1;   // the child's standard input
    int out_ = -1;  // the child's standard output
    std::string pending_;
    bool eof_ = false;
};

}  // namespace tools
