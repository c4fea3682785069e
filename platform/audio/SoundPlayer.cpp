/*
 * Plays short effects through SDL_mixer, decoding a file on first use and keeping the result in a
 * map under the path the caller gave. play() and preload() both go through load(), which hands
 * back the cached chunk or null, so a missing device or file ends as a false result and one logged
 * warning. open_ turns true at the end of a successful constructor, and the mixer calls in the
 * other methods depend on it.
 */
#include "platform/audio/SoundPlayer.h"

#include "platform/core/Log.h"

#include <SDL.h>
#include <SDL_mixer.h>

namespace platform {

namespace {

constexpr int kChannels = 16;  // enough for every effect a move can start at once
constexpr int kChunkBytes = 1024;

}  // namespace

void SoundPlayer::ChunkDeleter::operator()(Mix_Chunk* chunk) const {
    Mix_FreeChunk(chunk);
}

SoundPlayer::SoundPlayer(std::string assetRoot) : root_(std::move(assetRoot)) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        logOnce(loggedNoDevice_,
                std::string("no audio device, sound effects stay silent: ") + SDL_GetError());
        return;
    }
    if (Mix_OpenAudio(MIX_DEFAULT_FREQUENCY, MIX_DEFAULT_FORMAT, 2, kChunkBytes) != 0) {
        logOnce(loggedNoDevice_,
                std::string("no audio device, sound effects stay silent: ") + Mix_GetError());
        // The subsystem was started above and the destructor returns early while open_ is false,
        // so it has to be released here.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    Mix_AllocateChannels(kChannels);
    // Nothing here ever changes gain or pan, so every effect plays at gain 1, centred.
    Mix_Volume(-1, MIX_MAX_VOLUME);
    open_ = true;
}

SoundPlayer::~SoundPlayer() {
    if (!open_) {
        return;
    }
    // Channels stop first because they may still be reading the chunks freed next.
    Mix_HaltChannel(-1);
    chunks_.clear();  // chunks go before the device closes
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SoundPlayer::logOnce(bool& flag, const std::string& message) {
    if (!flag) {
        flag = true;
        logWarning("audio", message);
    }
}

// The returned pointer stays owned by chunks_ and is valid until the player is destroyed, so
// callers must not free it.
Mix_Chunk* SoundPlayer::load(std::string_view path) {
    if (!open_) {
        logOnce(loggedNoDevice_, "no audio device, sound effects stay silent");
        return nullptr;
    }
    if (const auto it = chunks_.find(path); it != chunks_.end()) {
        return it->second.get();
    }
    const std::string file = root_.empty() || path.starts_with('/')
                                 ? std::string(path)
                                 : root_ + "/" + std::string(path);
    Mix_Chunk* mix = Mix_LoadWAV(file.c_str());
    if (mix == nullptr) {
        // a missing effect is reported once per name, not on every move
        auto [it, fresh] = loggedBadFile_.try_emplace(std::string(path), false);
        logOnce(it->second, "cannot load " + file + ": " + Mix_GetError());
        return nullptr;
    }
    // The key is the path as given, so two spellings of one file are decoded and stored twice.
    chunks_.emplace(std::string(path), ChunkPtr(mix));
    return mix;
}

bool SoundPlayer::preload(std::string_view path) {
    return load(path) != nullptr;
}

bool SoundPlayer::play(std::string_view path) {
    Mix_Chunk* chunk = load(path);
    if (chunk == nullptr) {
        return false;
    }
    if (Mix_PlayChannel(-1, chunk, 0) < 0) {  // no loop: once
        logOnce(loggedNoChannel_,
                std::string("every channel busy, an effect was dropped: ") + Mix_GetError());
        return false;
    }
    return true;
}

void SoundPlayer::stopAll() {
    if (open_) {
        Mix_HaltChannel(-1);
    }
}

}  // namespace platform
