#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

#include "platform/KeyValueStore.h"

namespace platform {

// The settings store on disk: one small JSON object of text values. Every write replaces the
// file atomically and durably before setString returns, so a crash or a kill never leaves a
// half-written or empty store. A file that cannot be read as a store is kept aside (renamed
// to "<file>.corrupt-<unix time>") and the store starts empty, with a logged warning. Thread-safe.
class FileStore final : public KeyValueStore {
  public:
    explicit FileStore(std::filesystem::path file);

    std::string getString(std::string_view key) const override;
    // The value is kept in memory even when the disk write fails; the failure is logged and
    // lastWriteSucceeded() turns false.
    void setString(std::string_view key, std::string_view value) override;

    bool lastWriteSucceeded() const;
    const std::filesystem::path& file() const { return file_; }
    // Where a corrupt file was moved on opening, or empty.
    const std::filesystem::path& keptAside() const { return keptAside_; }
    // Runs between making the new content durable and putting it in place; tests use it to
    // simulate a crash at that moment.
    void setBeforeCommitHook(std::function<void()> hook);

  private:
    void load();

    std::filesystem::path file_;
    std::filesystem::path keptAside_;
    mutable std::mutex mutex_;
    std::map<std::string, std::string, std::less<>> values_;
    std::function<void()> beforeCommit_;
    bool lastWriteOk_ = true;
};

// The user's data folder for the app: $XDG_DATA_HOME/<app>, else ~/.local/share/<app>, else
// a folder under the system's temporary folder.
std::filesystem::path userDataDirectory(std::string_view app = "tavlon");
// The settings file in it.
std::filesystem::path defaultSettingsFile();

}  // namespace platform
