/*
 * Turns the command line into an Options value or an error message. A first pass looks for help,
 * then a leading import is taken, then a loop reads the options. The numeric branches test the
 * name together with the range of the value, so a bad value and an unknown name reach the same
 * error at the end of the chain. Folder defaults are set before the loop, but the database default
 * after it, because it follows from the final data folder.
 */
#include "server/Options.h"

#include <cstdlib>
#include <string_view>

#include "server/Form.h"
#include "server/PublicAddress.h"

#ifndef TAVLON_DATA_DIR
#define TAVLON_DATA_DIR ""
#endif

namespace server {
namespace {

// Tries the XDG folder, then the home folder, then a folder relative to the working directory. A
// variable that is set but empty counts as unset.
std::string defaultDataDir() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return std::string(xdg) + "/tavlon/server";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::string(home) + "/.local/share/tavlon/server";
    return "tavlon-server-data";
}

// Both bounds are inclusive, and `out` is left alone on failure.
bool readInt(std::string_view text, long low, long high, long& out) {
    const auto value = parseInteger(text);
    if (!value || *value < low || *value > high) return false;
    out = static_cast<long>(*value);
    return true;
}

// Control characters are shown escaped: the message goes to a terminal.
std::string badAddress(std::string_view value, const std::string& why) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string shown;
    for (const char c : value) {
        // Unsigned, so that UTF-8 bytes from 0x80 up compare above 0x20 and are shown as they are.
        // A newline becomes \x0a.
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte != 0x7F) {
            shown += c;
        } else {
            shown += "\\x";
            shown += kHex[byte >> 4];
            shown += kHex[byte & 15];
        }
    }
    return "bad option --signin-public-url " + shown + ": " + why;
}

}  // namespace

const char* usage() {
    return "usage: tavlon-server [--help] [import] [--db FILE|postgresql://USER@HOST:PORT/DB]\n"
           "                     [--seed DIR] [--data-dir DIR]\n"
           "                     [--host ADDR] [--port N] [--signin-port N|off]\n"
           "                     [--signin-public-url http[s]://HOST[:PORT]]\n"
           "                     [--threads N] [--max-body BYTES] [--token-days N]\n"
           "                     [--signin-verify https://HOST[:PORT]] [--signin-ca FILE]\n"
           "                     [--limit N] [--log-requests]\n";
}

board::Parsed<Options> parseOptions(int argc, char** argv) {
    Options o;
    o.dataDir = defaultDataDir();
    o.seed = TAVLON_DATA_DIR;
    for (int k = 1; k < argc; ++k) {
        const std::string_view arg = argv[k];
        if (arg == "--help" || arg == "-h") {
            o.help = true;
            return board::Parsed<Options>::ok(o);
        }
    }
    int i = 1;
    // The subcommand is recognised only as the first argument; further on the word is read as an
    // option name.
    if (i < argc && std::string_view(argv[i]) == "import") {
        o.importOnly = true;
        ++i;
    }
    for (; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // Takes no value, so it is handled before the check that a value follows.
        if (arg == "--log-requests") {
            o.logRequests = true;
            continue;
        }
        if (i + 1 >= argc)
            return board::Parsed<Options>::fail("missing value after " + std::string(arg));
        // Steps past the value, so the loop's own increment lands on the next name. A repeated
        // option overwrites the earlier one.
        const std::string_view value = argv[++i];
        long n = 0;
        if (arg == "--db") {
            o.db = value;
        } else if (arg == "--seed") {
            o.seed = value;
        } else if (arg == "--data-dir") {
            o.dataDir = value;
        } else if (arg == "--signin-verify" && value.rfind("https://", 0) == 0) {
            o.verifyUrl = value;
        } else if (arg == "--signin-ca") {
            o.verifyCa = value;
        } else if (arg == "--host") {
            o.host = value;
        } else if (arg == "--port" && readInt(value, 0, 65535, n)) {
            o.port = static_cast<int>(n);
        } else if (arg == "--signin-port" && value == "off") {
            o.signInPort = -1;
        } else if (arg == "--signin-port" && readInt(value, 0, 65535, n)) {
            o.signInPort = static_cast<int>(n);
        } else if (arg == "--signin-public-url") {
            auto address = parsePublicAddress(value);
            if (!address) return board::Parsed<Options>::fail(badAddress(value, address.error()));
            o.signInPublicUrl = address.value();
        } else if (arg == "--threads" && readInt(value, 1, 1024, n)) {
            o.threads = static_cast<int>(n);
        } else if (arg == "--max-body" && readInt(value, 1024, 64L << 20, n)) {
            o.maxBody = static_cast<std::size_t>(n);
        } else if (arg == "--token-days" && readInt(value, 1, 3650, n)) {
            o.tokenDays = n;
        } else if (arg == "--limit" && readInt(value, 0, 1L << 30, n)) {
            o.limit = static_cast<std::size_t>(n);
        } else {
            return board::Parsed<Options>::fail("bad option " + std::string(arg) + " " +
                                                std::string(value));
        }
    }
    // Done last, so --data-dir moves the default database wherever it stands on the line.
    if (o.db.empty()) o.db = o.dataDir + "/tavlon.db";
    return board::Parsed<Options>::ok(o);
}

}  // namespace server
