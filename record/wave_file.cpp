// The WAV writer: the header, then the samples block by block through the
// stream's buffer.
#include "record/wave_file.hpp"

#include <array>
#include <cstring>
#include <vector>

namespace plor::record {
namespace {

void putLittleEndian(unsigned char*& at, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) *at++ = static_cast<unsigned char>((value >> (8 * i)) & 0xFF);
}

std::array<unsigned char, WaveHeaderBytes> waveHeader(int sampleRate, std::uint64_t dataBytes) {
    std::array<unsigned char, WaveHeaderBytes> header{};
    unsigned char* at = header.data();
    auto tag = [&at](const char* fourCharacters) {
        std::memcpy(at, fourCharacters, 4);
        at += 4;
    };
    auto rate = static_cast<std::uint32_t>(sampleRate);
    auto data = static_cast<std::uint32_t>(dataBytes);
    tag("RIFF");
    putLittleEndian(at, static_cast<std::uint32_t>(WaveHeaderBytes - 8) + data, 4);
    tag("WAVE");
    tag("fmt ");
    putLittleEndian(at, 16, 4);  // the size of the format chunk
    putLittleEndian(at, 1, 2);   // PCM
    putLittleEndian(at, 1, 2);   // mono
    putLittleEndian(at, rate, 4);
    putLittleEndian(at, rate * WaveBytesPerSample, 4);  // bytes per second
    putLittleEndian(at, WaveBytesPerSample, 2);         // bytes per sample frame
    putLittleEndian(at, 16, 2);                         // bits per sample
    tag("data");
    putLittleEndian(at, data, 4);
    return header;
}

bool hostIsLittleEndian() {
    const std::uint16_t one = 1;
    unsigned char first = 0;
    std::memcpy(&first, &one, 1);
    return first == 1;
}

// Half the stream's buffer: the samples are copied into it, and it leaves in
// whole blocks. Blocks larger than the buffer, which go past it straight to
// the file, measured slower: in the system's time, by half.
constexpr std::size_t BlockSamples = OutputStream::Capacity / 4;

}  // namespace

bool writeWaveFile(SampleSource& samples, OutputStream& out) {
    const std::uint64_t total = samples.totalSamples();
    if (!fitsWaveFile(total)) return false;
    const auto header = waveHeader(samples.sampleRate(), waveDataBytes(total));
    out.write(reinterpret_cast<const char*>(header.data()), header.size());

    const bool swap = !hostIsLittleEndian();
    std::vector<Sample> block(BlockSamples);
    std::uint64_t written = 0;
    while (std::size_t got = samples.read(block.data(), block.size())) {
        if (swap)
            for (std::size_t n = 0; n < got; ++n) {
                auto bits = static_cast<std::uint16_t>(block[n]);
                block[n] = static_cast<Sample>(static_cast<std::uint16_t>(bits << 8 | bits >> 8));
            }
        out.write(reinterpret_cast<const char*>(block.data()), got * sizeof(Sample));
        written += got;
        // A closed pipe or a full disk fails every later write too.
        if (out.failed()) return false;
    }
    // A source that ended early would leave the header wrong.
    if (written != total) return false;
    return out.flush();
}

}  // namespace plor::record
