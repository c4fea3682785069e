/*
 * Runs SoundPlayer on the real SDL mixer, mostly with SDL's dummy audio driver, using small WAV
 * files written to a temporary directory. The driver is chosen through SDL_AUDIODRIVER, which has
 * to be set before a player is constructed. Playback is checked by asking the mixer about its
 * channels, and failures by counting the warning lines captured from standard error.
 */
#include "platform/audio/SoundPlayer.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <unistd.h>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace platform {
namespace {

// A short 440 Hz tone as 16-bit mono PCM WAV bytes.
std::string toneWav() {
    // Integer division gives 1102 samples, about 50 ms, and so 2204 bytes of sound data.
    const int rate = 22050, count = rate / 20;
    // Appends the lowest byte first, as WAV requires: 22050 is 0x5622, so four bytes come out as
    // 22 56 00 00.
    auto le = [](std::string& s, unsigned v, int bytes) {
        for (int i = 0; i < bytes; ++i) {
            s += char((v >> (8 * i)) & 0xff);
        }
    };
    std::string s = "RIFF";
    // The RIFF size counts what follows this field: 36 header bytes plus 2204 data bytes make
    // 2240.
    le(s, 36 + count * 2, 4);
    s += "WAVEfmt ";
    // The format chunk is 16 bytes long: PCM, one channel, sample rate, bytes per second, bytes
    // per sample frame, bits per sample.
    le(s, 16, 4);
    le(s, 1, 2);
    le(s, 1, 2);
    le(s, rate, 4);
    le(s, rate * 2, 4);
    le(s, 2, 2);
    le(s, 16, 2);
    s += "data";
    le(s, count * 2, 4);
    for (int i = 0; i < count; ++i) {
        // The mask keeps the low 16 bits of a negative sample, so -1 is written as FF FF.
        le(s, unsigned(std::int16_t(8000 * std::sin(2 * M_PI * 440 * i / rate))) & 0xffff, 2);
    }
    return s;
}

// Collects the warning lines the player writes to the platform log (standard error here).
struct LogCounter {
    // Capture starts here, so the counter must be made before the player whose opening messages it
    // should count.
    LogCounter() { ::testing::internal::CaptureStderr(); }
    std::size_t count() {
        // Fetching the text also ends the capture, so count() can be called only once per counter.
        const std::string out = ::testing::internal::GetCapturedStderr();
        std::size_t n = 0;
        for (std::size_t at = out.find("W/audio: "); at != std::string::npos;
             at = out.find("W/audio: ", at + 1)) {
            ++n;
        }
        return n;
    }
};

class SoundPlayerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id keeps test runs going on at the same time out of each other's files.
        dir =
            std::filesystem::temp_directory_path() / ("tavlon-audio-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir / "raw");
        std::ofstream(dir / "raw/tone.wav", std::ios::binary) << toneWav();
        std::ofstream(dir / "raw/broken.wav", std::ios::binary) << "RIFF\x04\0\0\0WAVEjunk";
    }
    void TearDown() override {
        std::filesystem::remove_all(dir);
        ::unsetenv("SDL_AUDIODRIVER");
    }
    std::filesystem::path dir;
};

TEST_F(SoundPlayerTest, PreloadsOnceAndPlaysEachEffectOnceAtFullGain) {
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    SoundPlayer player(dir.string());
    ASSERT_TRUE(player.hasDevice());
    EXPECT_TRUE(player.preload("raw/tone.wav"));
    EXPECT_TRUE(player.preload("raw/tone.wav"));
    // The second preload found the effect already loaded and added no copy.
    EXPECT_EQ(player.loadedCount(), 1u);
    EXPECT_TRUE(player.play("raw/tone.wav"));
    EXPECT_EQ(Mix_Playing(-1), 1);
    // A volume of -1 only queries, and channel -1 gives the average, so the maximum means that no
    // channel was turned down.
    EXPECT_EQ(Mix_Volume(-1, -1), MIX_MAX_VOLUME);
    EXPECT_TRUE(player.play((dir / "raw/tone.wav").string())) << "absolute paths work too";
    player.stopAll();
    EXPECT_EQ(Mix_Playing(-1), 0);
}

// A 50 ms effect played once has finished long before a looped one would have.
TEST_F(SoundPlayerTest, AnEffectPlaysOnceAndEnds) {
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    SoundPlayer player(dir.string());
    ASSERT_TRUE(player.play("raw/tone.wav"));
    // Waits at most 300 times 10 ms, and stops as soon as no channel is playing.
    for (int i = 0; i < 300 && Mix_Playing(-1) > 0; ++i) {
        SDL_Delay(10);
    }
    EXPECT_EQ(Mix_Playing(-1), 0) << "still sounding after 3 s: it loops";
}

TEST_F(SoundPlayerTest, MissingOrBrokenFilesAreRefusedAndLoggedOnceEach) {
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    LogCounter log;
    SoundPlayer player(dir.string());
    ASSERT_TRUE(player.hasDevice());
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(player.preload("raw/missing.wav"));
        EXPECT_FALSE(player.play("raw/missing.wav"));
        EXPECT_FALSE(player.play("raw/broken.wav"));
    }
    EXPECT_EQ(player.loadedCount(), 0u);
    // Nine refused attempts on two files give two lines: one per file, shared between preload and
    // play.
    EXPECT_EQ(log.count(), 2u);
    EXPECT_TRUE(player.play("raw/tone.wav")) << "a bad effect does not spoil the others";
}

// No driver at all: "none" names no driver, as on a machine without sound hardware.
TEST_F(SoundPlayerTest, WithoutADeviceEverythingIsSilentAndLoggedOnce) {
    for (const char* driver : {"none", "unknown"}) {
        ::setenv("SDL_AUDIODRIVER", driver, 1);
        // A new counter for each driver, because count() ended the previous capture.
        LogCounter log;
        SoundPlayer player(dir.string());
        EXPECT_FALSE(player.hasDevice()) << driver;
        EXPECT_FALSE(player.preload("raw/tone.wav"));
        for (int i = 0; i < 5; ++i) {
            EXPECT_FALSE(player.play("raw/tone.wav"));
        }
        player.stopAll();
        // The single line is for the device itself; the six refused calls and stopAll add none.
        EXPECT_EQ(log.count(), 1u) << driver;
    }
}

TEST_F(SoundPlayerTest, TwoPlayersShareTheDeviceAndEitherMayCloseFirst) {
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    // Held by pointer so that it can be closed first; two locals would be destroyed in the reverse
    // order.
    auto first = std::make_unique<SoundPlayer>(dir.string());
    SoundPlayer second(dir.string());
    ASSERT_TRUE(first->hasDevice());
    ASSERT_TRUE(second.hasDevice());
    EXPECT_TRUE(first->preload("raw/tone.wav"));
    first.reset();
    // Would fail if closing the first player had shut the mixer for both.
    EXPECT_TRUE(second.play("raw/tone.wav"));
}

#ifdef TAVLON_ASSET_DIR
TEST_F(SoundPlayerTest, LoadsEveryEffectTheAppShips) {
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    SoundPlayer player(TAVLON_ASSET_DIR);
    ASSERT_TRUE(player.hasDevice());
    for (const char* effect :
         {"raw/select.wav", "raw/go.wav", "raw/eat.wav", "raw/danger.wav", "raw/begin.wav"}) {
        // Loads the real files, so a renamed or unreadable effect fails here by name.
        EXPECT_TRUE(player.preload(effect)) << effect;
    }
}
#endif

}  // namespace
}  // namespace platform
