// Reading audio through libsndfile's virtual I/O over a byte source, so
// that a pipe reads as a file does: its head is kept for the library to go
// back into, and past it the library reads on until a read comes back
// short. Every coding is read as float, which the library scales from the
// integer ones and hands over as it stands from the float ones, and goes
// through the frame mixer.
#include "decode/sound_file.hpp"

#include <sndfile.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

#include "decode/frame_mixer.hpp"
#include "decode/stream_ends.hpp"
#include "base/shared_library.hpp"

namespace plor::decode {
namespace {

// libsndfile's functions, found in the library when audio is first read.
#define SNDFILE_FUNCTIONS(X) X(sf_open_virtual) X(sf_readf_float) X(sf_error) X(sf_close)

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

// The length told for a source whose length is not known (a pipe): past
// any real input, since the library's FLAC and Ogg readers refuse a stream
// of no length, and find the true end by a short read.
constexpr sf_count_t UnknownLength = std::numeric_limits<sf_count_t>::max() / 4;

sf_count_t sourceLength(void* user) {
    const std::optional<std::uint64_t> length = static_cast<ByteSource*>(user)->length();
    return length ? static_cast<sf_count_t>(*length) : UnknownLength;
}

sf_count_t sourceSeek(sf_count_t offset, int whence, void* user) {
    ByteSource& bytes = *static_cast<ByteSource*>(user);
    sf_count_t to = offset;
    if (whence == SEEK_CUR) to = static_cast<sf_count_t>(bytes.position()) + offset;
    if (whence == SEEK_END) {
        const std::optional<std::uint64_t> length = bytes.length();
        if (!length) return -1;
        to = static_cast<sf_count_t>(*length) + offset;
    }
    if (to < 0 || !bytes.seek(static_cast<std::uint64_t>(to))) return -1;
    return to;
}

sf_count_t sourceRead(void* into, sf_count_t count, void* user) {
    if (count <= 0) return 0;
    return static_cast<sf_count_t>(
        static_cast<ByteSource*>(user)->read(static_cast<unsigned char*>(into), static_cast<std::size_t>(count)));
}

sf_count_t sourceWrite(const void*, sf_count_t, void*) { return 0; }
sf_count_t sourceTell(void* user) { return static_cast<sf_count_t>(static_cast<ByteSource*>(user)->position()); }

// The frames read at a time: a fifth of a second at 22050 Hz.
constexpr sf_count_t BlockFrames = 4096;

// Whether the codings give their length exactly in a header: not MPEG,
// whose length is an estimate from the bytes, nor Ogg, told by its pages.
bool lengthIsExact(int format) {
    const int type = format & SF_FORMAT_TYPEMASK;
    return type != SF_FORMAT_OGG && type != SF_FORMAT_MPEG;
}

// Whether samples finer than 16 bits come: all but 8 and 16-bit integers.
bool fineSamples(int format) {
    const int coding = format & SF_FORMAT_SUBMASK;
    return coding != SF_FORMAT_PCM_16 && coding != SF_FORMAT_PCM_S8 && coding != SF_FORMAT_PCM_U8;
}

// Whether a stream whose header gives no exact length ends whole, by how
// its last page or frame ends.
bool endsWhole(ByteSource& bytes, int format) {
    const int type = format & SF_FORMAT_TYPEMASK;
    if (type != SF_FORMAT_OGG && type != SF_FORMAT_MPEG) return true;
    const Bytes tail = bytes.lastBytes(StreamEndBytes);
    return type == SF_FORMAT_OGG ? oggEndsWhole(tail) : mpegEndsWhole(tail);
}

class SoundFileSource final : public SampleSource {
public:
    SoundFileSource(const SndfileApi& api, SNDFILE* file, const SF_INFO& info, ByteSource& bytes)
        : api_(api),
          file_(file),
          info_(info),
          bytes_(bytes),
          mixer_(info.channels, info.samplerate, fineSamples(info.format)),
          block_(static_cast<std::size_t>(BlockFrames) * static_cast<std::size_t>(info.channels)) {}
    ~SoundFileSource() override { api_.sf_close(file_); }
    SoundFileSource(const SoundFileSource&) = delete;
    SoundFileSource& operator=(const SoundFileSource&) = delete;

    int sampleRate() const override { return info_.samplerate; }

    std::size_t read(std::int16_t* out, std::size_t most) override {
        for (;;) {
            const std::size_t got = mixer_.take(out, most);
            if (got > 0 || ended_ || most == 0) return got;
            const sf_count_t frames = std::max<sf_count_t>(0, api_.sf_readf_float(file_, block_.data(), BlockFrames));
            for (float& sample : block_) sample *= 32768.0f;
            read_ += static_cast<std::uint64_t>(frames);
            mixer_.push(block_.data(), static_cast<std::size_t>(frames));
            if (frames == 0) finish();
        }
    }

    std::optional<Shortfall> shortfall() const override { return shortfall_; }
    bool readFailed() const override { return bytes_.failed(); }

private:
    void finish() {
        ended_ = true;
        mixer_.end();
        std::optional<std::uint64_t> promised;
        if (lengthIsExact(info_.format) && info_.frames > 0 && info_.frames < UnknownLength)
            promised = static_cast<std::uint64_t>(info_.frames);
        // A decoder that lost its way at the end (FLAC's lost sync), fewer
        // frames than an exact header gave, or a last page or frame cut:
        // the input was cut.
        const bool cut = api_.sf_error(file_) != SF_ERR_NO_ERROR || (promised && read_ < *promised) ||
                         !endsWhole(bytes_, info_.format);
        if (cut) shortfall_ = Shortfall{promised, read_};
    }

    const SndfileApi& api_;
    SNDFILE* file_;
    SF_INFO info_;
    ByteSource& bytes_;
    FrameMixer mixer_;
    std::vector<float> block_;
    std::uint64_t read_ = 0;
    bool ended_ = false;
    std::optional<Shortfall> shortfall_;
};

}  // namespace

bool audioLibraryBuilt() { return true; }

OpenedSound openSoundFile(ByteSource& bytes) {
    OpenedSound opened;
    const SndfileApi* api = sndfileApi();
    if (api == nullptr) {
        opened.problem = InputProblem::NoAudioReader;
        return opened;
    }
    SF_VIRTUAL_IO io{sourceLength, sourceSeek, sourceRead, sourceWrite, sourceTell};
    SF_INFO info{};
    SNDFILE* file = api->sf_open_virtual(&io, SFM_READ, &info, &bytes);
    if (file == nullptr) return opened;
    if (info.channels < 1 || info.samplerate <= 0) {
        api->sf_close(file);
        return opened;
    }
    if (info.samplerate < MinDecodedSampleRate) {
        api->sf_close(file);
        opened.problem = InputProblem::RateTooLow;
        return opened;
    }
    opened.problem = InputProblem::None;
    opened.samples = std::make_unique<SoundFileSource>(*api, file, info, bytes);
    return opened;
}

}  // namespace plor::decode
