/*
 * Carries out the three subcommands: printing records as readable text, turning PGN into record
 * JSON, and turning records into PGN. They share one path: parse the options, read the whole
 * input, convert it game by game in memory, and pass the text to `emit`, which picks stdout or a
 * file. A game that cannot be converted is reported and skipped, so the others still come out, but
 * the exit code becomes 1. Messages go to stderr, which keeps stdout clear for the converted text.
 */
#include "Commands.h"

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>

#include "FileText.h"
#include "records/ChessModel.h"
#include "records/PgnWriter.h"
#include "records/RecordText.h"
#include "records/RecordWriter.h"
#include "records/TextEncoding.h"

namespace {

// kUsage is returned before the input is opened. kFailed may also follow a run that wrote output,
// when some of its games were refused.
constexpr int kOk = 0;
constexpr int kFailed = 1;
constexpr int kUsage = 2;

// The size test comes first because the subtraction would wrap round for a string shorter than the
// suffix. The match is case-sensitive: "a.pgn" ends with ".pgn", "A.PGN" does not.
bool endsWith(const std::string& s, std::string_view suffix) {
    return s.size() >= suffix.size() &&
           s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// One set of options for the three subcommands. `notation` and `encoding` are kept here as typed;
// toPgnCommand checks them.
struct Options {
    std::string input;
    std::string output;
    std::string notation = "chinese";
    std::string encoding = "utf8";
};

// FILE [-o OUT] [--notation N]; false (with a message) on anything else.
bool parseOptions(const std::vector<std::string>& args, Options& options) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // An option that takes a value matches only when a word follows it. As the last word, `-o`
        // drops to the test for a leading dash and is reported as unknown.
        if ((a == "-o" || a == "--output") && i + 1 < args.size()) {
            options.output = args[++i];
        } else if (a == "--notation" && i + 1 < args.size()) {
            options.notation = args[++i];
        } else if (a == "--encoding" && i + 1 < args.size()) {
            options.encoding = args[++i];
        } else if (!a.empty() && a[0] == '-') {
            std::cerr << "tavlon-record: unknown option " << a << "\n";
            return false;
        } else if (options.input.empty()) {
            options.input = a;
        } else {
            std::cerr << "tavlon-record: one input file only\n";
            return false;
        }
    }
    if (options.input.empty()) std::cerr << "tavlon-record: no input file\n";
    return !options.input.empty();
}

// A record file holds one record, or one record per line (what from-pgn writes).
std::vector<std::unique_ptr<records::ChessModel>> loadRecords(const std::string& text,
                                                              const std::string& path, bool& ok) {
    std::vector<std::unique_ptr<records::ChessModel>> models;
    ok = true;
    // Tries the text as one record first, since a single JSON object may be spread over several
    // lines. Only when that fails is it read line by line.
    if (auto whole = records::ChessModel::loadRecord(text)) {
        models.push_back(std::move(whole.value()));
        return models;
    }
    std::size_t pos = 0;
    int lineNo = 0;
    while (pos < text.size()) {
        // `find` gives npos on a last line without a newline, and `min` turns that into the end of
        // the text. For "ab\ncd" the lines end at 2 and 5; `pos` then becomes 6 and the loop
        // stops.
        const std::size_t end = std::min(text.find('\n', pos), text.size());
        const std::string_view line(text.data() + pos, end - pos);
        pos = end + 1;
        ++lineNo;
        // The '\r' lets blank lines of files with CRLF endings pass as blank. They are counted
        // before being skipped, so line numbers in messages match the file.
        if (line.find_first_not_of(" \t\r") == std::string_view::npos) continue;
        auto model = records::ChessModel::loadRecord(line);
        if (!model) {
            std::cerr << path << ":" << lineNo << ": " << model.error() << "\n";
            // One bad line marks the whole load as failed, yet reading goes on, so the caller gets
            // the good records and the user sees every bad line at once.
            ok = false;
            continue;
        }
        models.push_back(std::move(model.value()));
    }
    // Only for a file with nothing but blank lines or no text; if a line was refused, `ok` is
    // already false and the reason has been printed.
    if (models.empty() && ok) {
        std::cerr << path << ": no record in the file\n";
        ok = false;
    }
    return models;
}

// "record 3 (ccpd-00135)": the record's number in its file and its Id, event or red player.
std::string recordLabel(std::size_t index, const records::ChessModel& model) {
    // `index` counts from 0 and the label from 1. It counts loaded records, so blank and refused
    // lines take no number.
    std::string label = "record " + std::to_string(index + 1);
    std::string name;
    for (const records::RecordTag& tag : model.tags())
        if (tag.name == "Id" && name.empty()) name = tag.value;
    if (name.empty()) name = model.getEvent();
    if (name.empty()) name = model.getRed();
    if (!name.empty()) label += " (" + name + ")";
    return label;
}

// Warnings do not change the exit code, unlike a game without a model.
void reportWarnings(const std::string& input, const records::ConvertedGame& game) {
    for (const std::string& warning : game.warnings)
        std::cerr << input << ": " << game.label << ": warning: " << warning << "\n";
}

bool emit(const std::string& output, const std::string& text) {
    if (output.empty() || output == "-") {
        std::cout << text;
        return static_cast<bool>(std::cout);
    }
    std::string error;
    if (!writeFileAtomically(output, text, error)) {
        std::cerr << "tavlon-record: " << error << "\n";
        return false;
    }
    return true;
}

}  // namespace

int showCommand(const std::vector<std::string>& args) {
    Options options;
    if (!parseOptions(args, options)) return kUsage;
    const auto text = readFile(options.input);
    if (!text) {
        std::cerr << "tavlon-record: " << text.error() << "\n";
        return kFailed;
    }
    std::string out;
    bool ok = true;
    // The file name alone decides how the input is read: ".pgn" goes through the PGN converter,
    // anything else is taken as record JSON.
    if (endsWith(options.input, ".pgn")) {
        auto converted = records::convertPgn(text.value());
        if (!converted) {
            std::cerr << options.input << ": " << converted.error() << "\n";
            return kFailed;
        }
        for (const auto& game : converted.value().games) {
            if (!game.model) {
                std::cerr << options.input << ": " << game.label << ": " << game.error << "\n";
                ok = false;
                continue;
            }
            reportWarnings(options.input, game);
            out += "== " + game.label + "\n" + records::describeRecord(*game.model) + "\n";
        }
    } else {
        const auto models = loadRecords(text.value(), options.input, ok);
        for (std::size_t i = 0; i < models.size(); ++i) {
            // A lone record is printed without a heading; headings and blank lines only separate
            // several.
            if (models.size() > 1) out += "== record " + std::to_string(i + 1) + "\n";
            out += records::describeRecord(*models[i]);
            if (models.size() > 1) out += "\n";
        }
    }
    // What could be described is written even if some records failed; the failure shows in the
    // exit code.
    if (!emit(options.output, out)) return kFailed;
    return ok ? kOk : kFailed;
}

int fromPgnCommand(const std::vector<std::string>& args) {
    Options options;
    if (!parseOptions(args, options)) return kUsage;
    const auto text = readFile(options.input);
    if (!text) {
        std::cerr << "tavlon-record: " << text.error() << "\n";
        return kFailed;
    }
    auto converted = records::convertPgn(text.value());
    if (!converted) {
        std::cerr << options.input << ": " << converted.error() << "\n";
        return kFailed;
    }
    // Output: JSON lines on stdout or in a ".jsonl" file, otherwise one file per game in the
    // named folder (game-0001.json, ...; numbered, never named after text from the file).
    const bool toFolder =
        !options.output.empty() && options.output != "-" && !endsWith(options.output, ".jsonl");
    if (toFolder) {
        std::error_code ec;
        // A folder that already exists is not an error here, so `ec` is set only when the folder
        // cannot be made or looked up.
        std::filesystem::create_directories(options.output, ec);
        if (ec) {
            std::cerr << "tavlon-record: " << options.output << ": " << ec.message() << "\n";
            return kFailed;
        }
    }
    std::string lines;
    int failed = 0;
    int written = 0;
    int number = 0;
    for (const auto& game : converted.value().games) {
        // Counts failed games too, so a file's number is the game's place in the input: if game 2
        // of 3 fails, the folder gets game-0001.json and game-0003.json.
        ++number;
        if (!game.model) {
            std::cerr << options.input << ": " << game.label << ": " << game.error << "\n";
            ++failed;
            continue;
        }
        reportWarnings(options.input, game);
        const std::string json = records::writeRecordJson(*game.model);
        if (!toFolder) {
            lines += json + "\n";
            ++written;
            continue;
        }
        // `%04d` pads to at least four digits and grows beyond that: 12345 gives game-12345.json.
        // A 32-bit number has at most ten digits, which makes 21 characters with the closing zero,
        // so 32 are enough.
        char name[32];
        std::snprintf(name, sizeof name, "game-%04d.json", number);
        // A failed write ends the run at once; files written for earlier games stay in the folder.
        if (!emit((std::filesystem::path(options.output) / name).string(), json + "\n"))
            return kFailed;
        ++written;
    }
    if (!toFolder && !emit(options.output, lines)) return kFailed;
    // The summary goes to stderr so that JSON lines on stdout can be piped on unmixed.
    std::cerr << options.input << ": " << written << " games converted, " << failed << " failed ("
              << records::encodingName(converted.value().encoding) << ")\n";
    return failed == 0 ? kOk : kFailed;
}

int toPgnCommand(const std::vector<std::string>& args) {
    Options options;
    if (!parseOptions(args, options)) return kUsage;
    records::Notation notation = records::Notation::Chinese;
    if (options.notation == "iccs")
        notation = records::Notation::Iccs;
    else if (options.notation == "wxf")
        notation = records::Notation::Wxf;
    else if (options.notation != "chinese") {
        std::cerr << "tavlon-record: --notation is chinese, wxf or iccs\n";
        return kUsage;
    }
    records::Encoding encoding = records::Encoding::Utf8;
    if (options.encoding == "gbk")
        encoding = records::Encoding::Gbk;
    else if (options.encoding == "big5")
        encoding = records::Encoding::Big5;
    else if (options.encoding != "utf8") {
        std::cerr << "tavlon-record: --encoding is utf8, gbk or big5\n";
        return kUsage;
    }
    const auto text = readFile(options.input);
    if (!text) {
        std::cerr << "tavlon-record: " << text.error() << "\n";
        return kFailed;
    }
    bool ok = true;
    const auto models = loadRecords(text.value(), options.input, ok);
    std::string out;
    for (std::size_t i = 0; i < models.size(); ++i) {
        const auto pgn = records::writePgn(*models[i], {notation, false, encoding});
        if (!pgn) {
            std::cerr << options.input << ": " << recordLabel(i, *models[i]) << ": " << pgn.error()
                      << "\n";
            ok = false;
            continue;
        }
        out += pgn.value() + "\n";
    }
    // The joined text is converted once, after the loop. If that fails, nothing is written, not
    // even the games that would have converted alone.
    const auto encoded = records::fromUtf8(out, encoding);
    if (!encoded) {
        std::cerr << "tavlon-record: " << encoded.error() << "\n";
        return kFailed;
    }
    if (!emit(options.output, encoded.value())) return kFailed;
    return ok ? kOk : kFailed;
}
