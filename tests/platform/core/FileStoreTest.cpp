/*
 * Tests the key-value store that keeps settings in a JSON file, along with the typed helpers and
 * the choice of data folder. Most store tests write through one FileStore and read through a
 * second one on the same path, so the values must have passed through the disk. Others damage the
 * file, kill a process in mid-write or block the folder, then check what is kept and what is
 * logged. Each test that touches files has its own TempDir.
 */
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "CoreTestSupport.h"
#include "platform/core/AtomicFile.h"
#include "platform/core/FileStore.h"
#include "platform/core/StoreValues.h"

namespace platform {
namespace {

using testing::TempDir;

// Binary mode returns the bytes as they are, so a kept file can be compared exactly. A file that
// cannot be opened gives an empty string.
std::string slurp(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

TEST(FileStore, ValuesSurviveReopeningAndMissingKeysReadEmpty) {
    TempDir dir;
    // The folder "nested" does not exist yet, so the store has to create it.
    const auto file = dir.path() / "nested" / "settings.json";
    // The NUL is added as a single char, because a string built from a literal would end at it.
    const std::string awkward = std::string("quote\" back\\ line\n 帥 nul:") + '\0' + "end";
    {
        FileStore store(file);
        EXPECT_EQ(store.getString("openid"), "");
        store.setString("openid", "o-123");
        store.setString("odd", awkward);
        store.setString("openid", "o-456");
        EXPECT_TRUE(store.lastWriteSucceeded());
    }
    FileStore again(file);
    EXPECT_EQ(again.getString("openid"), "o-456");
    EXPECT_EQ(again.getString("odd"), awkward);
    EXPECT_EQ(again.getString("never"), "");
}

TEST(FileStore, ACrashBetweenWriteAndRenameKeepsTheOldStore) {
    TempDir dir;
    const auto file = dir.path() / "settings.json";
    {
        FileStore store(file);
        store.setString("uid", "41");
        store.setString("token", "old");
    }
    // The write is cut off in a forked child, so the parent survives to inspect the files left
    // behind.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The child dies the hard way once the new content is durable but not yet in place.
        FileStore store(file);
        // Exit code 0 can only come from this hook. Code 1 below would mean the write finished
        // without calling it. _exit() skips destructors, so the child neither tidies its store nor
        // deletes the parent's TempDir.
        store.setBeforeCommitHook([] { ::_exit(0); });
        store.setString("token", "new");
        ::_exit(1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0) << "the child must have died inside the write";
    // Must be checked before the store is reopened, since opening it removes the leftover
    // temporary file.
    EXPECT_TRUE(std::filesystem::exists(temporaryFileFor(file))) << "the crash left its temp";

    FileStore after(file);
    EXPECT_EQ(after.getString("token"), "old");
    EXPECT_EQ(after.getString("uid"), "41");
    EXPECT_FALSE(std::filesystem::exists(temporaryFileFor(file)));
    // An interrupted write is not corruption: the old file is whole, so nothing is set aside.
    EXPECT_TRUE(after.keptAside().empty());
}

TEST(FileStore, ACorruptFileIsKeptAsideAndTheStoreStartsEmpty) {
    // In order: no JSON, an empty file, an array, a number as value, a missing closing brace, and
    // a nested object. Only a complete, flat object of strings counts as a store.
    const char* cases[] = {"garbage",         "",
                           "[\"a\", \"b\"]",  "{\"uid\": 3}",
                           "{\"uid\": \"3\"", "{\"a\": {\"b\": \"c\"}}"};
    for (const char* text : cases) {
        TempDir dir;
        const auto file = dir.path() / "settings.json";
        // The temporary stream closes at the end of this statement, so the text is in the file
        // before the store opens it.
        std::ofstream(file, std::ios::binary) << text;
        ::testing::internal::CaptureStderr();
        FileStore store(file);
        const std::string log = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(log.find("corrupt"), std::string::npos) << text;
        EXPECT_EQ(store.getString("uid"), "") << text;
        ASSERT_FALSE(store.keptAside().empty()) << text;
        EXPECT_EQ(slurp(store.keptAside()), text) << "the bad file is kept as it was";
        store.setString("uid", "5");
        // A second store reads from disk, which shows that writing works again after the bad file
        // was moved away.
        EXPECT_EQ(FileStore(file).getString("uid"), "5") << text;
    }
}

TEST(FileStore, AHugeFileIsNotReadButKeptAside) {
    TempDir dir;
    const auto file = dir.path() / "settings.json";
    std::ofstream(file) << "{}";
    // 17 << 20 is 17 * 1048576 = 17825792 bytes. The same size is expected of the file kept aside.
    std::filesystem::resize_file(file, 17u << 20);  // sparse: quick to make
    ::testing::internal::CaptureStderr();
    FileStore store(file);
    ::testing::internal::GetCapturedStderr();
    EXPECT_FALSE(store.keptAside().empty());
    EXPECT_EQ(std::filesystem::file_size(store.keptAside()), 17u << 20);
}

TEST(FileStore, AFailedWriteKeepsTheValueAndSaysSo) {
    TempDir dir;
    // No folder can be made beneath a regular file, so the write fails even for a user whom
    // permissions would not stop.
    std::ofstream(dir.path() / "blocker") << "a file where a folder should be";
    ::testing::internal::CaptureStderr();
    FileStore store(dir.path() / "blocker" / "settings.json");
    store.setString("token", "t0ps3cret");
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_FALSE(store.lastWriteSucceeded());
    // The value stays readable from memory although it never reached the disk.
    EXPECT_EQ(store.getString("token"), "t0ps3cret");
    EXPECT_EQ(log.find("t0ps3cret"), std::string::npos) << "the token must not reach the log";
}

TEST(FileStore, ConcurrentWritersLoseNothing) {
    TempDir dir;
    const auto file = dir.path() / "settings.json";
    {
        FileStore store(file);
        std::vector<std::thread> writers;
        for (int t = 0; t < 4; ++t) {
            // t is copied because the loop changes it; the store is shared by reference. Four
            // threads write 20 keys each, 80 different ones, with reads mixed in.
            writers.emplace_back([&store, t] {
                for (int i = 0; i < 20; ++i) {
                    setInt(store, "k" + std::to_string(t) + "_" + std::to_string(i), i);
                    (void)store.getString("k0_0");
                }
            });
        }
        // The threads refer to the store, so they must finish before the scope destroys it.
        for (auto& w : writers) w.join();
    }
    FileStore after(file);
    for (int t = 0; t < 4; ++t) {
        for (int i = 0; i < 20; ++i) {
            EXPECT_EQ(getInt(after, "k" + std::to_string(t) + "_" + std::to_string(i)), i);
        }
    }
}

TEST(FileStore, TheFileIsPrivateToTheUser) {
    TempDir dir;
    const auto file = dir.path() / "settings.json";
    FileStore(file).setString("token", "x");
    const auto perms = std::filesystem::status(file).permissions();
    // Masks out the owner's bits and requires that group and others have none.
    EXPECT_EQ(perms & (std::filesystem::perms::group_all | std::filesystem::perms::others_all),
              std::filesystem::perms::none);
}

TEST(StoreValues, ReadAndWriteByTheTextConventions) {
    MemoryStore store;
    struct IntCase {
        const char* text;
        int value;
    };
    // Leading spaces are skipped and reading stops at the first character that does not fit, so "
    // 7x" is 7 and "1.9" is 1. Text without a number gives 0, and a value too large is held at the
    // greatest 32-bit int.
    for (const IntCase c :
         {IntCase{"", 0}, IntCase{"12", 12}, IntCase{"  7x", 7}, IntCase{"-3", -3},
          IntCase{"abc", 0}, IntCase{"1.9", 1}, IntCase{"99999999999", 2147483647}}) {
        store.setString("n", c.text);
        EXPECT_EQ(getInt(store, "n"), c.value) << '"' << c.text << '"';
    }
    setFloat(store, "scaleX", 0.5f);
    // Floats are stored with six decimals, whatever their size.
    EXPECT_EQ(store.getString("scaleX"), "0.500000");
    setFloat(store, "posCblY", 1000);
    EXPECT_EQ(store.getString("posCblY"), "1000.000000");
    EXPECT_FLOAT_EQ(getFloat(store, "scaleX"), 0.5f);
    EXPECT_FLOAT_EQ(getFloat(store, "missing"), 0.0f);
    setInt(store, "uid", -42);
    EXPECT_EQ(store.getString("uid"), "-42");
    setFlag(store, "logout", true);
    EXPECT_EQ(store.getString("logout"), "1");
    EXPECT_TRUE(getFlag(store, "logout"));
    // A flag that was never written reads as false.
    EXPECT_FALSE(getFlag(store, "sndOn"));
}

TEST(UserDataDirectory, FollowsXdgThenHome) {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // Copied because the setenv() calls below may invalidate the pointer getenv() returned.
    const std::string saved = xdg ? xdg : "";
    ::setenv("XDG_DATA_HOME", "/data/xdg", 1);
    EXPECT_EQ(userDataDirectory("tavlon"), std::filesystem::path("/data/xdg/tavlon"));
    ::setenv("XDG_DATA_HOME", "relative/ignored", 1);
    // A relative XDG_DATA_HOME does not count, so the path falls back to HOME; without a usable
    // HOME this part is skipped.
    const char* home = std::getenv("HOME");
    if (home && *home) {
        EXPECT_EQ(userDataDirectory("tavlon"), std::filesystem::path(home) / ".local/share/tavlon");
    }
    // The environment belongs to the whole process, so later tests would see the change. A
    // variable that was not set is removed again rather than left empty.
    if (xdg) {
        ::setenv("XDG_DATA_HOME", saved.c_str(), 1);
    } else {
        ::unsetenv("XDG_DATA_HOME");
    }
}

}  // namespace
}  // namespace platform
