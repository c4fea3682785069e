// The settings store's file reader, through the store itself on a real file. A file it cannot
// read must be kept aside byte for byte; a file it reads must survive being written back: the
// store written, reopened and written again holds the same text.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <system_error>

#include "fuzz/FuzzCheck.h"
#include "platform/core/FileStore.h"

namespace {

namespace fs = std::filesystem;

std::string readAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeAll(const fs::path& file, std::string_view bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// One folder per process, in memory when the system has it, removed at exit.
struct WorkFolder {
    WorkFolder() {
        std::error_code ec;
        const fs::path base =
            fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm") : fs::temp_directory_path();
        path = base / ("tavlon-fuzz-settings-" + std::to_string(::getpid()));
        fs::create_directories(path);
    }
    ~WorkFolder() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    fs::path path;
};

const fs::path& workFolder() {
    static const WorkFolder folder;
    return folder.path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const fs::path file = workFolder() / "settings.json";
    writeAll(file, bytes);
    {
        platform::FileStore store(file);
        if (!store.keptAside().empty()) {
            FUZZ_CHECK(readAll(store.keptAside()) == bytes);
            FUZZ_CHECK(store.getString("openid").empty());
            fs::remove(store.keptAside());
            return 0;
        }
        // Two values, so the store writes even when the file already held the mark: setting
        // a key to the value it has writes nothing.
        store.setString("fuzz.mark", "0");
        store.setString("fuzz.mark", "1");
        FUZZ_CHECK(store.lastWriteSucceeded());
    }
    const std::string written = readAll(file);
    {
        platform::FileStore again(file);
        FUZZ_CHECK(again.keptAside().empty());
        FUZZ_CHECK(again.getString("fuzz.mark") == "1");
        again.setString("fuzz.mark", "2");
        again.setString("fuzz.mark", "1");
    }
    FUZZ_CHECK(readAll(file) == written);
    return 0;
}
