#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace platform {

// Replaces `file` with `content` so that a crash at any moment leaves either the old or the
// new content, never a mix: write a temporary file beside it, fsync it, rename it over the
// file, fsync the folder. `beforeRename` runs once the temporary file is durable (tests use it
// to stand in for a crash at the worst moment). False with a reason when it fails; the old
// file is then untouched.
bool writeFileAtomically(const std::filesystem::path& file, std::string_view content,
                         std::string* error = nullptr,
                         const std::function<void()>& beforeRename = {});

// The temporary file writeFileAtomically uses for `file`.
std::filesystem::path temporaryFileFor(const std::filesystem::path& file);

}  // namespace platform
