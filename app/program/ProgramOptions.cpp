/*
 * Turns the program's argument words into a ProgramOptions value or a one-line error, and holds
 * the usage text. parseProgramOptions goes through the words once, left to right; an option that
 * takes a value uses up the next word too, and the first word that does not fit ends the parse.
 * Paths are stored as given, without a look at the disk, and a repeated option keeps its last
 * value.
 */
#include "app/program/ProgramOptions.h"

#include <charconv>

namespace app {
namespace {

// "WxH" with both sides from 1 to 16384 pixels.
bool readSize(const std::string& text, int& width, int& height) {
    const auto x = text.find('x');
    if (x == std::string::npos) return false;
    auto side = [](std::string_view part, int& value) {
        const auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), value);
        // The end check refuses trailing text: "540x960px" stops at the "p", and "540x960x2"
        // leaves "960x2" as the second side. An empty side, as in "540x", fails in from_chars.
        return error == std::errc() && end == part.data() + part.size() && value >= 1 &&
               value <= 16384;
    };
    const std::string_view all(text);
    // width may already be written when height fails, so the outputs count only on true.
    return side(all.substr(0, x), width) && side(all.substr(x + 1), height);
}

}  // namespace

const char* programUsage() {
    return "usage: tavlon [--size WxH] [--data-dir DIR] [--config FILE] [--assets DIR]\n"
           "              [--headless] [--script FILE [--shots DIR]] [--timings]\n"
           "  --size WxH      window size in pixels (default 540x960)\n"
           "  --data-dir DIR  folder of the settings store (default: the user's data folder)\n"
           "  --config FILE   network settings: server_url, wx_host, appid, secret, ca_file, ...\n"
           "  --assets DIR    the generated picture set (default: assets beside the program)\n"
           "  --headless      no window (a script drives the app, or it runs until stopped)\n"
           "  --script FILE   run the scripted driver on FILE, then exit (0: every line passed)\n"
           "  --shots DIR     where the script's shot command writes\n"
           "  --timings       print the time to the first frame and each script line's time\n";
}

board::Parsed<ProgramOptions> parseProgramOptions(const std::vector<std::string>& args) {
    using Result = board::Parsed<ProgramOptions>;
    ProgramOptions o;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Moves i only on success, so the loop's own ++i then steps past the value. A next word
        // that looks like an option is still taken as the value: "--config --headless" stores
        // "--headless" as the file.
        auto value = [&](std::string& into) {
            if (i + 1 >= args.size() || args[i + 1].empty()) return false;
            into = args[++i];
            return true;
        };
        if (a == "--headless") {
            o.headless = true;
        } else if (a == "--timings") {
            o.timings = true;
        } else if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--size") {
            std::string size;
            if (!value(size) || !readSize(size, o.width, o.height))
                return Result::fail("--size takes WxH, e.g. 540x960");
        } else if (a == "--data-dir" || a == "--config" || a == "--assets" || a == "--script" ||
                   a == "--shots") {
            // The last arm can only be --shots, since the condition above lets in just these five
            // names.
            std::string& into = a == "--data-dir" ? o.dataDir
                                : a == "--config" ? o.config
                                : a == "--assets" ? o.assets
                                : a == "--script" ? o.script
                                                  : o.shots;
            if (!value(into)) return Result::fail(a + " takes a value");
        } else {
            return Result::fail("unknown argument " + a);
        }
    }
    return Result::ok(std::move(o));
}

}  // namespace app
