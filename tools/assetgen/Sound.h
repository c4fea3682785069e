#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace assetgen {

inline constexpr int kSampleRate = 44100;

// Synthesizes one of the named effects ("select", "go", "eat", "danger", "begin") as mono
// samples in [-1, 1]; empty for an unknown name.
std::vector<float> synthesize(std::string_view effect);

// 16-bit PCM WAV bytes of mono samples.
std::string wavBytes(const std::vector<float>& samples, int sampleRate = kSampleRate);

struct Wav {
    int sampleRate = 0;
    int channels = 0;
    int bitsPerSample = 0;
    std::vector<std::int16_t> samples;  // interleaved
};
// Reads a PCM WAV (RIFF, "fmt ", "data"); nothing when the bytes are not one.
std::optional<Wav> parseWav(std::string_view bytes);

}  // namespace assetgen
