// MP3 through libmpg123 with MPG123_QUIET, read forward from the byte
// source (no seek is given it, so a pipe reads as a file does), as float,
// through the frame mixer; a last frame cut is told as a shortfall.
#include "decode/mp3_reader.hpp"

#include <sys/types.h>

// The plain names, not the _64 ones some builds map them to: the reader
// is given no seek, the only function whose type holds an off_t.
#define MPG123_NO_LARGENAME
#include <mpg123.h>

#include <vector>

#include "decode/frame_mixer.hpp"
#include "decode/stream_ends.hpp"
#include "base/shared_library.hpp"

namespace plor::decode {
namespace {

#define MPG123_FUNCTIONS(X)                                                                              \
    X(mpg123_init)                                                                                       \
    X(mpg123_new) X(mpg123_delete) X(mpg123_param) X(mpg123_replace_reader_handle) X(mpg123_open_handle) \
        X(mpg123_getformat) X(mpg123_format_none) X(mpg123_format) X(mpg123_read)

struct Mpg123Api {
    MPG123_FUNCTIONS(PLOR_DECLARE_FUNCTION)
};

const Mpg123Api* mpg123Api() {
    static const SharedLibrary mpg123(PLOR_LIBMPG123_SONAME);
    static const Mpg123Api* const api = bindFunctions<Mpg123Api>([](Mpg123Api& functions, FunctionBinder& bind) {
        bind.from(mpg123);
        MPG123_FUNCTIONS(PLOR_BIND)
    });
    return api;
}

ssize_t sourceRead(void* user, void* into, size_t count) {
    return static_cast<ssize_t>(static_cast<ByteSource*>(user)->read(static_cast<unsigned char*>(into), count));
}

// The frames decoded at a time.
constexpr std::size_t BlockFrames = 4096;

class Mp3Source final : public SampleSource {
public:
    Mp3Source(const Mpg123Api& api, mpg123_handle* handle, long rate, int channels, ByteSource& bytes)
        : api_(api),
          handle_(handle),
          rate_(static_cast<int>(rate)),
          channels_(static_cast<std::size_t>(channels)),
          bytes_(bytes),
          mixer_(channels, static_cast<int>(rate), true),
          block_(BlockFrames * channels_) {}
    ~Mp3Source() override { api_.mpg123_delete(handle_); }
    Mp3Source(const Mp3Source&) = delete;
    Mp3Source& operator=(const Mp3Source&) = delete;

    int sampleRate() const override { return rate_; }

    std::size_t read(std::int16_t* out, std::size_t most) override {
        for (;;) {
            const std::size_t got = mixer_.take(out, most);
            if (got > 0 || ended_ || most == 0) return got;
            std::size_t done = 0;
            const int status = api_.mpg123_read(handle_, block_.data(), block_.size() * sizeof(float), &done);
            const std::size_t frames = done / sizeof(float) / channels_;
            for (std::size_t s = 0; s < frames * channels_; ++s) block_[s] *= 32768.0f;
            read_ += frames;
            mixer_.push(block_.data(), frames);
            if (status == MPG123_OK || status == MPG123_NEW_FORMAT) continue;
            ended_ = true;
            mixer_.end();
            // A stream that ends on no frame's boundary was cut.
            if (!mpegEndsWhole(bytes_.lastBytes(StreamEndBytes))) shortfall_ = Shortfall{std::nullopt, read_};
        }
    }

    std::optional<Shortfall> shortfall() const override { return shortfall_; }
    bool readFailed() const override { return bytes_.failed(); }

private:
    const Mpg123Api& api_;
    mpg123_handle* handle_;
    int rate_;
    std::size_t channels_;
    ByteSource& bytes_;
    FrameMixer mixer_;
    std::vector<float> block_;
    std::uint64_t read_ = 0;
    bool ended_ = false;
    std::optional<Shortfall> shortfall_;
};

}  // namespace

OpenedMp3 openMp3(ByteSource& bytes) {
    OpenedMp3 opened;
    const Mpg123Api* api = mpg123Api();
    if (api == nullptr || api->mpg123_init() != MPG123_OK) return opened;
    opened.problem = InputProblem::NotAudio;
    int error = 0;
    mpg123_handle* handle = api->mpg123_new(nullptr, &error);
    if (handle == nullptr) return opened;
    // Quiet, as float, read forward. Its resampling is left on: a frame
    // that damage makes look like another rate is resampled to the first
    // one's, where with it off libmpg123 writes an error whatever
    // MPG123_QUIET says.
    api->mpg123_param(handle, MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_FORCE_FLOAT | MPG123_GAPLESS, 0);
    // Past damage of any length to the next frame, rather than give up after
    // 1024 bytes and lose the rest of the recording.
    api->mpg123_param(handle, MPG123_RESYNC_LIMIT, -1, 0);
    long rate = 0;
    int channels = 0, encoding = 0;
    if (api->mpg123_replace_reader_handle(handle, sourceRead, nullptr, nullptr) != MPG123_OK ||
        api->mpg123_open_handle(handle, &bytes) != MPG123_OK ||
        api->mpg123_getformat(handle, &rate, &channels, &encoding) != MPG123_OK || channels < 1 || rate <= 0) {
        api->mpg123_delete(handle);
        return opened;
    }
    if (rate < MinDecodedSampleRate) {
        api->mpg123_delete(handle);
        opened.problem = InputProblem::RateTooLow;
        return opened;
    }
    api->mpg123_format_none(handle);
    api->mpg123_format(handle, rate, channels, MPG123_ENC_FLOAT_32);
    opened.problem = InputProblem::None;
    opened.samples = std::make_unique<Mp3Source>(*api, handle, rate, channels, bytes);
    return opened;
}

}  // namespace plor::decode
