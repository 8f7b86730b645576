// The bytes of a PCM WAV file, for the tests of the decoder's readers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace plor::test {

inline void putLittleEndian(std::vector<unsigned char>& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

/// A WAV file of `frames` frames of `channels` channels at `rate`, each
/// sample `sampleOf(frame, channel)` at full scale of 16 bits, written at
/// `bits` (8, 16, 24 or 32: the 16 bits in the top of a wider sample);
/// `claimed` is the data length its header gives (0: the true one).
template <class SampleOf>
std::vector<unsigned char> pcmWave(int channels, int bits, int rate, std::uint32_t frames, std::uint32_t claimed,
                                   SampleOf sampleOf) {
    std::vector<unsigned char> out;
    const auto frameBytes = static_cast<std::uint32_t>(channels * bits / 8);
    const std::uint32_t data = frames * frameBytes;
    for (char c : std::string("RIFF")) out.push_back(static_cast<unsigned char>(c));
    putLittleEndian(out, 36 + data, 4);
    for (char c : std::string("WAVEfmt ")) out.push_back(static_cast<unsigned char>(c));
    putLittleEndian(out, 16, 4);
    putLittleEndian(out, 1, 2);
    putLittleEndian(out, static_cast<std::uint32_t>(channels), 2);
    putLittleEndian(out, static_cast<std::uint32_t>(rate), 4);
    putLittleEndian(out, static_cast<std::uint32_t>(rate) * frameBytes, 4);
    putLittleEndian(out, frameBytes, 2);
    putLittleEndian(out, static_cast<std::uint32_t>(bits), 2);
    for (char c : std::string("data")) out.push_back(static_cast<unsigned char>(c));
    putLittleEndian(out, claimed != 0 ? claimed : data, 4);
    for (std::uint32_t n = 0; n < frames; ++n)
        for (int c = 0; c < channels; ++c) {
            const std::int16_t sample = sampleOf(n, c);
            if (bits == 8) {
                out.push_back(static_cast<unsigned char>(128 + sample / 256));
            } else {
                for (int pad = 16; pad < bits; pad += 8) out.push_back(0);
                putLittleEndian(out, static_cast<std::uint16_t>(sample), 2);
            }
        }
    return out;
}

}  // namespace plor::test
