/*
 * Keeps text settings in a map that mirrors a JSON file. Construction loads the file, or moves it
 * aside when it cannot be parsed; from then on reads come from memory, and a changed value
 * rewrites the whole file. One mutex guards the map, the write result and the hook, and it stays
 * locked during the disk write so that writes follow one another in order.
 */
#include "platform/core/FileStore.h"

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>

#include "platform/core/AtomicFile.h"
#include "platform/core/Log.h"

namespace platform {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kTag = "settings";

// An empty result means the text is not a store, unlike an empty map, which is what `{}` gives.
// One value that is not a string rejects the whole file. For a repeated key the last value wins.
std::optional<std::map<std::string, std::string, std::less<>>> parseStore(const std::string& text) {
    rapidjson::Document doc;
    // Iterative: a hostile deeply nested file must not exhaust the stack.
    doc.Parse<rapidjson::kParseIterativeFlag>(text.data(), text.size());
    if (doc.HasParseError() || !doc.IsObject()) return std::nullopt;
    std::map<std::string, std::string, std::less<>> values;
    for (const auto& member : doc.GetObject()) {
        if (!member.value.IsString()) return std::nullopt;
        values.insert_or_assign(
            std::string(member.name.GetString(), member.name.GetStringLength()),
            std::string(member.value.GetString(), member.value.GetStringLength()));
    }
    return values;
}

// The map is sorted, so equal contents give equal bytes. Explicit lengths keep zero characters
// inside keys and values.
std::string serialise(const std::map<std::string, std::string, std::less<>>& values) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    writer.StartObject();
    for (const auto& [key, value] : values) {
        writer.Key(key.data(), static_cast<rapidjson::SizeType>(key.size()));
        writer.String(value.data(), static_cast<rapidjson::SizeType>(value.size()));
    }
    writer.EndObject();
    return std::string(buffer.GetString(), buffer.GetSize()) + "\n";
}

}  // namespace

// Loading takes no lock, as no other thread can know the object yet.
FileStore::FileStore(fs::path file) : file_(std::move(file)) {
    load();
}

void FileStore::load() {
    std::error_code ec;
    // A temporary file is what a crash before the rename leaves; the store itself is intact.
    fs::remove(temporaryFileFor(file_), ec);
    // No file is the normal first start: the store stays empty and nothing is logged.
    if (!fs::exists(file_, ec)) return;
    // Settings are a few kilobytes; something far bigger is not ours, and reading it whole
    // could exhaust the memory.
    constexpr std::uintmax_t kMaxBytes = 16u << 20;
    const std::uintmax_t size = fs::file_size(file_, ec);
    std::optional<std::map<std::string, std::string, std::less<>>> values;
    // The limit is 16 MiB. An empty file, or one that does not open, yields empty text, fails to
    // parse and is moved aside below.
    if (!ec && size <= kMaxBytes) {
        std::ifstream in(file_, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        // What cannot be read is kept aside like a corrupt file: the next write must not
        // replace settings that might still be recovered.
        if (!in.bad()) values = parseStore(text.str());
    }
    if (values) {
        values_ = std::move(*values);
        return;
    }
    const auto stamp = std::chrono::duration_cast<std::chrono::seconds>(
                           std::chrono::system_clock::now().time_since_epoch())
                           .count();
    fs::path aside = file_;
    // Appends to the file name itself: settings.json at second 1700000000 becomes
    // settings.json.corrupt-1700000000.
    aside += ".corrupt-" + std::to_string(stamp);
    fs::rename(file_, aside, ec);
    if (ec) {
        logWarning(kTag, file_.string(), " is corrupt and cannot be moved aside (", ec.message(),
                   "); starting with empty settings");
        return;
    }
    keptAside_ = aside;
    logWarning(kTag, file_.string(), " is corrupt; kept it as ", aside.string(),
               " and started with empty settings");
}

// A missing key and a stored empty value look the same to the caller. The result is a copy, valid
// after the lock is released.
std::string FileStore::getString(std::string_view key) const {
    std::lock_guard lock(mutex_);
    const auto it = values_.find(key);
    return it == values_.end() ? std::string() : it->second;
}

void FileStore::setString(std::string_view key, std::string_view value) {
    std::lock_guard lock(mutex_);
    const auto it = values_.find(key);
    // An unchanged value costs no disk write, unless the last write failed; then setting the same
    // value again serves as a retry.
    if (it != values_.end() && it->second == value && lastWriteOk_) return;
    values_.insert_or_assign(std::string(key), std::string(value));
    std::error_code ec;
    fs::create_directories(file_.parent_path(), ec);
    std::string error;
    lastWriteOk_ = writeFileAtomically(file_, serialise(values_), &error, beforeCommit_);
    if (!lastWriteOk_) {
        logWarning(kTag, "cannot save ", key, "=", loggable(key, value), ": ", error);
    }
}

bool FileStore::lastWriteSucceeded() const {
    std::lock_guard lock(mutex_);
    return lastWriteOk_;
}

// The hook runs while setString holds the mutex, which is not recursive, so it must not call back
// into the store's locking methods.
void FileStore::setBeforeCommitHook(std::function<void()> hook) {
    std::lock_guard lock(mutex_);
    beforeCommit_ = std::move(hook);
}

fs::path userDataDirectory(std::string_view app) {
    // A relative XDG_DATA_HOME is ignored: with "data" there and HOME set to /home/me, the app
    // "demo" gets /home/me/.local/share/demo.
    if (const char* xdg = std::getenv("XDG_DATA_HOME");
        xdg && *xdg && fs::path(xdg).is_absolute()) {
        return fs::path(xdg) / app;
    }
    if (const char* home = std::getenv("HOME"); home && *home) {
        return fs::path(home) / ".local" / "share" / app;
    }
    std::error_code ec;
    return fs::temp_directory_path(ec) / app;
}

fs::path defaultSettingsFile() {
    return userDataDirectory() / "settings.json";
}

}  // namespace platform
