#pragma once

#include <cstddef>
#include <string>

#include "board/Parsed.h"

namespace server {

struct Options {
    bool importOnly = false;  // the "import" subcommand
    std::string dataDir;      // certificate, sign-in settings and the default database
    std::string db;           // database file, or a postgresql:// URL
    std::string seed;         // reference data folder
    std::string host = "127.0.0.1";
    int port = 8080;
    int signInPort = 8443;  // 0 picks a free port; -1 turns the service off
    // The sign-in service's address as clients reach it (checked, as parsePublicAddress
    // writes it); empty: its own host and port.
    std::string signInPublicUrl;
    // Threads that serve the connections and run the requests. More mean more readers of the
    // database at once, whose shared locks then cost more than the threads bring.
    int threads = 16;
    std::size_t maxBody = 64 * 1024;
    std::size_t limit = 0;  // games per data file to import; 0 = all
    std::string verifyUrl;  // another sign-in provider to confirm access tokens with
    std::string verifyCa;   // an extra certificate to trust for it
    long tokenDays = 30;    // lifetime of a sign-in token
    bool logRequests = false;
    bool help = false;  // --help or -h: print the usage and stop
};

// Reads the command line; defaults for the folders come from the environment (the
// user's data directory) and from the build (the reference data). --help wherever it stands
// wins over every other argument.
board::Parsed<Options> parseOptions(int argc, char** argv);

const char* usage();

}  // namespace server
