#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>

struct Mix_Chunk;

namespace platform {

// Short sound effects (WAV) through SDL_mixer: preload them, then play each once at its
// recorded pitch, centred, at full gain. Whether to play at all (muting) is the caller's
// choice. On a machine without an audio device it logs once and stays silent: no call fails
// and nothing throws.
class SoundPlayer {
  public:
    // Relative effect paths ("raw/go.wav") are looked up under assetRoot.
    explicit SoundPlayer(std::string assetRoot = {});
    ~SoundPlayer();
    SoundPlayer(const SoundPlayer&) = delete;
    SoundPlayer& operator=(const SoundPlayer&) = delete;

    // Decodes the effect now so that the first play does not stall a frame. True when it is
    // ready (also when it already was); false without a device or for a missing or
    // undecodable file.
    bool preload(std::string_view path);
    // Plays the effect once (loading it first if needed). True when it started.
    bool play(std::string_view path);
    // Stops every effect still sounding.
    void stopAll();

    bool hasDevice() const { return open_; }
    std::size_t loadedCount() const { return chunks_.size(); }

  private:
    struct ChunkDeleter {
        void operator()(Mix_Chunk* chunk) const;
    };
    using ChunkPtr = std::unique_ptr<Mix_Chunk, ChunkDeleter>;

    Mix_Chunk* load(std::string_view path);
    void logOnce(bool& flag, const std::string& message);

    std::string root_;
    bool open_ = false;
    bool loggedNoDevice_ = false;
    bool loggedNoChannel_ = false;
    std::map<std::string, ChunkPtr, std::less<>> chunks_;
    std::map<std::string, bool, std::less<>> loggedBadFile_;
};

}  // namespace platform
