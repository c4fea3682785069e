/*
 * Builds short sound effects as float samples and converts samples to and from 16-bit WAV bytes.
 * synthesize makes a silent buffer, lets addKnock and addBell add their waves into it, and ends
 * with finish, which sets the level and fades the tail. wavBytes and parseWav do not depend on
 * that path: they deal with the container alone, using the little-endian put and get helpers.
 */
#include "tools/assetgen/Sound.h"

#include "tools/assetgen/Paint.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace assetgen {

namespace {

// One decaying sine. decaySeconds is the time in which it falls to 1/e, about 37 %, of its
// starting level.
struct Mode {
    double hz;
    double decaySeconds;
    double gain;
};

// A struck piece of wood: a very short noise burst exciting a few decaying resonances.
void addKnock(std::vector<float>& out, double at, const std::vector<Mode>& modes, double gain,
              unsigned seed) {
    Rng rng(seed);
    const std::size_t start = std::size_t(at * kSampleRate);
    // 44100 / 600 is 73 in whole numbers, or 1.66 ms.
    const std::size_t burst = kSampleRate / 600;  // under 2 ms of noise gives the attack
    for (std::size_t i = 0; start + i < out.size(); ++i) {
        const double t = double(i) / kSampleRate;
        double v = 0;
        for (const Mode& m : modes) {
            v += m.gain * std::exp(-t / m.decaySeconds) * std::sin(2 * M_PI * m.hz * t);
        }
        // The noise weight falls in a straight line from 0.6 at the first sample to about 0.008 at
        // the 73rd, so the burst ends without a step.
        if (i < burst) {
            v += 0.6 * (rng.uniform() * 2 - 1) * (1.0 - double(i) / burst);
        }
        // Added, not assigned, so a later strike mixes with the ring of an earlier one. The sound
        // has no end of its own; the buffer length cuts it.
        out[start + i] += float(gain * v);
    }
}

// A small bell: inharmonic partials with a soft attack.
void addBell(std::vector<float>& out, double at, double hz, double decaySeconds, double gain) {
    // Each pair is a multiple of hz and a loudness. At 880 Hz the partials lie at 880, 1760,
    // 2428.8 and 4752 Hz.
    static constexpr double kPartials[][2] = {{1.0, 1.0}, {2.0, 0.45}, {2.76, 0.3}, {5.4, 0.12}};
    const std::size_t start = std::size_t(at * kSampleRate);
    for (std::size_t i = 0; start + i < out.size(); ++i) {
        const double t = double(i) / kSampleRate;
        const double attack = std::min(1.0, t / 0.004);
        double v = 0;
        for (const auto& p : kPartials) {
            // Dividing the decay time by p[0] makes high partials die sooner: with 0.35 s the 5.4
            // partial has a time constant of only about 0.065 s.
            v += p[1] * std::exp(-t * p[0] / decaySeconds) * std::sin(2 * M_PI * hz * p[0] * t);
        }
        out[start + i] += float(gain * attack * v);
    }
}

// Scales the loudest sample to 0.8, so gains in synthesize matter only relative to each other
// within one effect. Silence is left alone, which avoids dividing by zero. The last 10 ms (441
// samples) then run down to exactly 0, so the cut at the buffer's end makes no click.
void finish(std::vector<float>& out) {
    float peak = 0;
    for (const float v : out) {
        peak = std::max(peak, std::fabs(v));
    }
    if (peak > 0) {
        for (float& v : out) {
            v *= 0.8f / peak;  // about -2 dBFS: loud enough, never clipping
        }
    }
    const std::size_t fade = std::min(out.size(), std::size_t(kSampleRate / 100));
    for (std::size_t i = 0; i < fade; ++i) {
        out[out.size() - 1 - i] *= float(i) / float(fade);
    }
}

std::vector<float> buffer(double seconds) {
    return std::vector<float>(std::size_t(seconds * kSampleRate));
}

}  // namespace

std::vector<float> synthesize(std::string_view effect) {
    std::vector<float> out;
    if (effect == "select") {
        out = buffer(0.09);
        addKnock(out, 0, {{2400, 0.018, 1.0}, {3900, 0.012, 0.6}, {5600, 0.008, 0.3}}, 0.6, 11);
    } else if (effect == "go") {
        out = buffer(0.24);
        addKnock(out, 0,
                 {{180, 0.030, 0.7},
                  {620, 0.060, 1.0},
                  {1180, 0.040, 0.55},
                  {1850, 0.030, 0.35},
                  {2900, 0.018, 0.2}},
                 1.0, 23);
    } else if (effect == "eat") {
        out = buffer(0.38);
        addKnock(out, 0, {{150, 0.035, 0.8}, {480, 0.060, 1.0}, {900, 0.040, 0.5}}, 0.7, 31);
        addKnock(out, 0.075,
                 {{120, 0.050, 1.0}, {560, 0.080, 1.0}, {1500, 0.040, 0.5}, {3300, 0.015, 0.3}},
                 1.0, 37);
    } else if (effect == "danger") {
        out = buffer(0.75);
        addBell(out, 0.0, 880, 0.35, 1.0);
        addBell(out, 0.22, 660, 0.45, 1.0);
    } else if (effect == "begin") {
        // The fifth note starts at 0.44 s, which leaves it 0.86 s to ring, and it is struck louder
        // than the four before it.
        out = buffer(1.3);
        static constexpr double kNotes[] = {523.25, 587.33, 659.25, 783.99, 880.0};
        for (std::size_t i = 0; i < std::size(kNotes); ++i) {
            addBell(out, 0.11 * double(i), kNotes[i], 0.5, i + 1 == std::size(kNotes) ? 1.0 : 0.7);
        }
    } else {
        return {};
    }
    finish(out);
    return out;
}

namespace {

void put16(std::string& s, std::uint16_t v) {
    s += char(v & 0xff);
    s += char(v >> 8);
}
void put32(std::string& s, std::uint32_t v) {
    put16(s, std::uint16_t(v & 0xffff));
    put16(s, std::uint16_t(v >> 16));
}
// The casts through uint8_t matter where char is signed: a byte of 0x80 or more would otherwise
// spread its sign over the higher bits. The caller must have checked that four bytes exist at i.
std::uint32_t get32(std::string_view s, std::size_t i) {
    return std::uint32_t(std::uint8_t(s[i])) | std::uint32_t(std::uint8_t(s[i + 1])) << 8 |
           std::uint32_t(std::uint8_t(s[i + 2])) << 16 |
           std::uint32_t(std::uint8_t(s[i + 3])) << 24;
}
std::uint16_t get16(std::string_view s, std::size_t i) {
    return std::uint16_t(std::uint8_t(s[i]) | std::uint8_t(s[i + 1]) << 8);
}

}  // namespace

std::string wavBytes(const std::vector<float>& samples, int sampleRate) {
    const std::uint32_t dataSize = std::uint32_t(samples.size() * 2);
    std::string s = "RIFF";
    // The RIFF size leaves out its own first 8 bytes: 4 for "WAVE", 24 for the format chunk and 8
    // for the data header make 36.
    put32(s, 36 + dataSize);
    s += "WAVEfmt ";
    put32(s, 16);
    put16(s, 1);  // PCM
    put16(s, 1);  // mono
    put32(s, std::uint32_t(sampleRate));
    put32(s, std::uint32_t(sampleRate * 2));
    put16(s, 2);
    put16(s, 16);
    s += "data";
    put32(s, dataSize);
    for (const float v : samples) {
        const float clamped = std::clamp(v, -1.0f, 1.0f);
        // Full scale is symmetric, -32767 to 32767; a peak of 0.8 becomes 26214.
        put16(s, std::uint16_t(std::int16_t(std::lround(clamped * 32767.0f))));
    }
    return s;
}

std::optional<Wav> parseWav(std::string_view bytes) {
    if (bytes.size() < 12 || bytes.substr(0, 4) != "RIFF" || bytes.substr(8, 4) != "WAVE") {
        return std::nullopt;
    }
    Wav wav;
    bool haveFormat = false;
    std::size_t i = 12;
    while (i + 8 <= bytes.size()) {
        const std::string_view id = bytes.substr(i, 4);
        const std::uint32_t size = get32(bytes, i + 4);
        const std::size_t body = i + 8;
        // Compared by subtraction, since body + size could wrap around where size_t has 32 bits.
        // The loop condition keeps body within the input.
        if (size > bytes.size() - body) {
            return std::nullopt;
        }
        if (id == "fmt " && size >= 16) {
            if (get16(bytes, body) != 1) {
                return std::nullopt;  // only plain PCM
            }
            wav.channels = get16(bytes, body + 2);
            wav.sampleRate = int(get32(bytes, body + 4));
            wav.bitsPerSample = get16(bytes, body + 14);
            haveFormat = true;
        } else if (id == "data" && haveFormat && wav.bitsPerSample == 16) {
            // Reached only after a format chunk announced 16 bits; other data chunks are skipped
            // like unknown ones. Halving drops an odd last byte.
            wav.samples.resize(size / 2);
            std::memcpy(wav.samples.data(), bytes.data() + body, wav.samples.size() * 2);
            return wav;
        }
        // Chunks start at even offsets, so a body of 5 bytes is followed by one byte of padding.
        i = body + size + (size & 1);
    }
    return std::nullopt;
}

}  // namespace assetgen
