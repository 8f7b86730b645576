// Reading audio through libsndfile's virtual I/O, over the bytes in memory
// (a mapped file or a buffer), so that standard input and a pipe read as a
// file does.
#include "decode/sound_file.hpp"

#include <sndfile.h>

#include <algorithm>
#include <cstring>

#include "text/shared_library.hpp"

namespace plor::decode {
namespace {

// libsndfile's functions, found in the library when audio is first read.
#define SNDFILE_FUNCTIONS(X) X(sf_open_virtual) X(sf_readf_short) X(sf_close)

struct SndfileApi {
    SNDFILE_FUNCTIONS(PLOR_DECLARE_FUNCTION)
};

const SndfileApi* sndfileApi() {
    static const SharedLibrary sndfile(PLOR_SNDFILE_SONAME);
    static const SndfileApi* const api = bindFunctions<SndfileApi>([](SndfileApi& functions, FunctionBinder& bind) {
        bind.from(sndfile);
        SNDFILE_FUNCTIONS(PLOR_BIND)
    });
    return api;
}

// The bytes as a file for libsndfile.
struct Memory {
    Bytes bytes;
    sf_count_t at = 0;
};

sf_count_t memoryLength(void* user) { return static_cast<sf_count_t>(static_cast<Memory*>(user)->bytes.size); }

sf_count_t memorySeek(sf_count_t offset, int whence, void* user) {
    Memory& memory = *static_cast<Memory*>(user);
    const auto size = static_cast<sf_count_t>(memory.bytes.size);
    sf_count_t to = offset;
    if (whence == SEEK_CUR) to = memory.at + offset;
    if (whence == SEEK_END) to = size + offset;
    if (to < 0 || to > size) return -1;
    memory.at = to;
    return to;
}

sf_count_t memoryRead(void* into, sf_count_t count, void* user) {
    Memory& memory = *static_cast<Memory*>(user);
    const auto size = static_cast<sf_count_t>(memory.bytes.size);
    const sf_count_t got = std::max<sf_count_t>(0, std::min(count, size - memory.at));
    if (got > 0) std::memcpy(into, memory.bytes.data + memory.at, static_cast<std::size_t>(got));
    memory.at += got;
    return got;
}

sf_count_t memoryWrite(const void*, sf_count_t, void*) { return 0; }
sf_count_t memoryTell(void* user) { return static_cast<Memory*>(user)->at; }

}  // namespace

bool audioLibraryBuilt() { return true; }

DecodeInput readSoundFile(Bytes bytes) {
    DecodeInput input;
    const SndfileApi* api = sndfileApi();
    if (api == nullptr) {
        input.problem = InputProblem::NoAudioReader;
        return input;
    }
    Memory memory{bytes};
    SF_VIRTUAL_IO io{memoryLength, memorySeek, memoryRead, memoryWrite, memoryTell};
    SF_INFO info{};
    SNDFILE* file = api->sf_open_virtual(&io, SFM_READ, &info, &memory);
    if (file == nullptr || info.channels < 1 || info.samplerate <= 0) {
        if (file != nullptr) api->sf_close(file);
        input.problem = InputProblem::NotAudio;
        return input;
    }
    if (info.samplerate < LeastSampleRate) {
        api->sf_close(file);
        input.problem = InputProblem::RateTooLow;
        return input;
    }
    input.audio.sampleRate = info.samplerate;
    // Read in blocks until the library gives no more, whatever the header
    // claimed: a header may lie about the length either way.
    const auto channels = static_cast<std::size_t>(info.channels);
    constexpr std::size_t BlockFrames = 1 << 14;
    std::vector<std::int16_t>& samples = input.audio.samples;
    // The header's length is a first guess at the room needed, and no more
    // than the bytes: a header that lies claims no memory by it.
    if (info.frames > 0)
        samples.reserve(std::min({static_cast<std::size_t>(info.frames), bytes.size,
                                  static_cast<std::size_t>(MostSamples)}));
    // Mono audio is read straight into the room reserved, while there is
    // some; past it (a header that claimed too little, or the last read that
    // finds the end) and for more channels, through a block, so that no read
    // grows the samples before it is known to hold any.
    std::vector<short> block(BlockFrames * channels);
    for (;;) {
        const std::size_t had = samples.size();
        const std::size_t room = samples.capacity() - had;
        const bool direct = channels == 1 && room > 0;
        const std::size_t wanted = direct ? std::min(BlockFrames, room) : BlockFrames;
        if (direct) samples.resize(had + wanted);
        short* into = direct ? samples.data() + had : block.data();
        const sf_count_t got = std::max<sf_count_t>(0, api->sf_readf_short(file, into, static_cast<sf_count_t>(wanted)));
        if (direct) samples.resize(had + static_cast<std::size_t>(got));
        if (got <= 0) break;
        if (had + static_cast<std::size_t>(got) > MostSamples) {
            api->sf_close(file);
            input.problem = InputProblem::TooLong;
            input.audio = Audio{};
            return input;
        }
        if (direct) continue;
        if (channels == 1) {
            samples.insert(samples.end(), block.begin(), block.begin() + got);
            continue;
        }
        for (sf_count_t f = 0; f < got; ++f) {
            long sum = 0;
            for (std::size_t c = 0; c < channels; ++c) sum += block[static_cast<std::size_t>(f) * channels + c];
            samples.push_back(static_cast<std::int16_t>(sum / static_cast<long>(channels)));
        }
    }
    api->sf_close(file);
    return input;
}

}  // namespace plor::decode
