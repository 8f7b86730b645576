// plor's reader of WAV: the header's chunks up to the data, then the
// samples block by block, through the frame mixer unless they are 16-bit
// mono already.
#include "decode/wave_reader.hpp"

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

#include "decode/frame_mixer.hpp"

namespace plor::decode {
namespace {

// The frames read at a time: a fifth of a second at 22050 Hz, so that a
// live pipe hands over what it has soon after it has it.
constexpr std::size_t BlockFrames = 4096;

enum class Coding { Integer, Float };

// Builds the value from the last byte down, so the result is the same on a host of any byte order:
// 44 AC 00 00 gives 0xAC44, 44100. At most four bytes fit the result.
std::uint32_t little(const unsigned char* p, int bytes) {
    std::uint32_t value = 0;
    for (int i = bytes - 1; i >= 0; --i) value = value << 8 | p[i];
    return value;
}

bool readExactly(ByteSource& bytes, unsigned char* into, std::size_t count) { return bytes.read(into, count) == count; }

// WAVE_FORMAT_PCM and WAVE_FORMAT_IEEE_FLOAT, and the GUID of
// WAVE_FORMAT_EXTENSIBLE's subformat past its first two bytes, which are
// one of those.
constexpr std::uint32_t PcmTag = 1, FloatTag = 3, ExtensibleTag = 0xFFFE;
constexpr unsigned char SubformatTail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                             0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

// Filled by readFormat from the fmt chunk, except dataBytes, which openWave sets once it meets the
// data chunk.
struct Layout {
    Coding coding = Coding::Integer;
    int channels = 0, bits = 0;
    std::uint32_t rate = 0;
    std::optional<std::uint64_t> dataBytes;  // nothing: read to the end
};

// The coding a fmt chunk's body names, or false for one this reader does
// not read.
bool readFormat(const unsigned char* body, std::size_t size, Layout& layout) {
    // The bit depth at bytes 14 and 15 is the last field read from a plain body, so 16 bytes are
    // the least that will do.
    if (size < 16) return false;
    std::uint32_t tag = little(body, 2);
    layout.channels = static_cast<int>(little(body + 2, 2));
    layout.rate = little(body + 4, 4);
    layout.bits = static_cast<int>(little(body + 14, 2));
    if (tag == ExtensibleTag) {
        // The subformat takes bytes 24 to 39: its first two are the real tag, and the other 14
        // must match before that tag is believed.
        if (size < 40 || std::memcmp(body + 26, SubformatTail, sizeof SubformatTail) != 0) return false;
        tag = little(body + 24, 2);
    }
    // At least one channel, with the depths accepted below, keeps the frame size above zero; the
    // frame counts are divided by it.
    if (layout.channels < 1 || layout.rate == 0) return false;
    if (tag == PcmTag && (layout.bits == 8 || layout.bits == 16 || layout.bits == 24 || layout.bits == 32)) {
        layout.coding = Coding::Integer;
        return true;
    }
    if (tag == FloatTag && (layout.bits == 32 || layout.bits == 64)) {
        layout.coding = Coding::Float;
        return true;
    }
    return false;
}

// One sample at the decoder's scale, 16 bits' full scale at 32768.
float sampleOf(const unsigned char* p, const Layout& layout) {
    // Float samples have full scale at 1.0, so 0.5 becomes 16384. The bits are copied into the
    // float, not converted as a number.
    if (layout.coding == Coding::Float) {
        if (layout.bits == 32) {
            float value;
            const std::uint32_t word = little(p, 4);
            std::memcpy(&value, &word, sizeof value);
            return value * 32768.0f;
        }
        const std::uint64_t word = little(p, 4) | std::uint64_t{little(p + 4, 4)} << 32;
        double value;
        std::memcpy(&value, &word, sizeof value);
        return static_cast<float>(value * 32768.0);
    }
    switch (layout.bits) {
        // Eight-bit samples are unsigned around 128: 0 gives -32768, 128 gives 0 and 255 gives
        // 32512.
        case 8: return (static_cast<float>(p[0]) - 128) * 256;
        case 16: return static_cast<std::int16_t>(little(p, 2));
        // The shift puts the sample's sign bit at the top of the 32-bit word, so the cast gives
        // the right sign: 0x800000 becomes -2^31, and divided by 65536 that is -32768.
        case 24: return static_cast<float>(static_cast<std::int32_t>(little(p, 3) << 8)) / 65536;
        default: return static_cast<float>(static_cast<std::int32_t>(little(p, 4))) / 65536;
    }
}

class WaveSource final : public SampleSource {
public:
    WaveSource(ByteSource& bytes, const Layout& layout)
        : bytes_(bytes),
          layout_(layout),
          frameBytes_(static_cast<std::size_t>(layout.channels) * static_cast<std::size_t>(layout.bits / 8)),
          plain_(layout.coding == Coding::Integer && layout.bits == 16 && layout.channels == 1),
          mixer_(layout.channels, sampleRate(), layout.coding == Coding::Float || layout.bits > 16) {}

    int sampleRate() const override {
        // Capped before the cast, as a header can hold a rate too large for an int.
        return static_cast<int>(std::min<std::uint32_t>(layout_.rate, std::numeric_limits<int>::max()));
    }

    // Goes on reading blocks while the mixer has nothing to give, so that 0 comes back only at the
    // end or when nothing was asked for. The mixer is asked before ended_ is looked at, because it
    // may still hold samples after the last block was read.
    std::size_t read(std::int16_t* out, std::size_t most) override {
        std::size_t got = 0;
        while (got == 0 && most > 0) {
            got = mixer_.take(out, most);
            if (got > 0 || ended_) break;
            if (plain_) return readPlain(out, std::min(most, BlockFrames));
            readBlock();
        }
        return got;
    }

    std::optional<Shortfall> shortfall() const override {
        // Known only once reading has ended, and only against a declared length. With 4-byte
        // frames, 1000 bytes declared and 600 found give 250 frames promised and 150 read.
        if (!ended_ || !layout_.dataBytes || consumed_ >= *layout_.dataBytes) return std::nullopt;
        return Shortfall{*layout_.dataBytes / frameBytes_, read_};
    }

    bool readFailed() const override { return bytes_.failed(); }

private:
    // The bytes of up to `frames` frames, as many as the data holds.
    std::size_t readRaw(unsigned char* into, std::size_t frames) {
        // The subtraction below cannot wrap, since consumed_ grows only by what was read within
        // this limit.
        std::size_t want = frames * frameBytes_;
        if (layout_.dataBytes)
            want = static_cast<std::size_t>(std::min<std::uint64_t>(want, *layout_.dataBytes - consumed_));
        const std::size_t got = want == 0 ? 0 : bytes_.read(into, want);
        consumed_ += got;
        // When the declared data is read in full, the end shows only on the next call, where
        // nothing is left to want: 10000 bytes of 16-bit mono go as 8192, 1808, then 0.
        if (got < want || want == 0) ended_ = true;
        // A frame cut by the end is dropped.
        return got / frameBytes_;
    }

    std::size_t readPlain(std::int16_t* out, std::size_t most) {
        raw_.resize(most * 2);
        const std::size_t frames = readRaw(raw_.data(), most);
        for (std::size_t f = 0; f < frames; ++f) out[f] = static_cast<std::int16_t>(raw_[2 * f] | raw_[2 * f + 1] << 8);
        read_ += frames;
        return frames;
    }

    void readBlock() {
        raw_.resize(BlockFrames * frameBytes_);
        const std::size_t frames = readRaw(raw_.data(), BlockFrames);
        const std::size_t width = static_cast<std::size_t>(layout_.bits / 8);
        block_.resize(frames * static_cast<std::size_t>(layout_.channels));
        for (std::size_t s = 0; s < block_.size(); ++s) block_[s] = sampleOf(raw_.data() + s * width, layout_);
        read_ += frames;
        mixer_.push(block_.data(), frames);
        // Comes after the push, so that the last block is in the mixer before it is told that no
        // more follows.
        if (ended_) mixer_.end();
    }

    ByteSource& bytes_;
    // Declared ahead of frameBytes_, plain_ and mixer_: members are initialised in this order, and
    // mixer_ is built from sampleRate(), which reads layout_.
    Layout layout_;
    std::size_t frameBytes_;
    bool plain_;
    FrameMixer mixer_;
    std::vector<unsigned char> raw_;
    std::vector<float> block_;
    std::uint64_t consumed_ = 0;  // bytes of the data read
    std::uint64_t read_ = 0;      // frames read
    bool ended_ = false;
};

}  // namespace

// Walks the chunks in order and leaves `bytes` at the first data byte, where WaveSource starts
// reading. Each early return before the rate check keeps the default problem, NotAudio.
OpenedWave openWave(ByteSource& bytes) {
    OpenedWave opened;
    unsigned char riff[12];
    if (!readExactly(bytes, riff, sizeof riff) || std::memcmp(riff, "RIFF", 4) != 0 ||
        std::memcmp(riff + 8, "WAVE", 4) != 0)
        return opened;
    Layout layout;
    bool format = false;
    for (;;) {
        unsigned char chunk[8];
        if (!readExactly(bytes, chunk, sizeof chunk)) return opened;
        const std::uint32_t size = little(chunk + 4, 4);
        if (std::memcmp(chunk, "data", 4) == 0) {
            // The samples cannot be cut into frames without a format, so a fmt chunk must come
            // before the data.
            if (!format) return opened;
            if (size != 0 && size < NoLengthFrom) layout.dataBytes = size;
            break;
        }
        // Chunks are padded to an even size: one of 5 bytes takes 6. The sum is 64 bits wide, so
        // the largest odd size does not wrap to 0.
        std::uint64_t skip = std::uint64_t{size} + (size & 1);
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            unsigned char body[40] = {};
            const std::size_t taken = std::min<std::size_t>(size, sizeof body);
            if (!readExactly(bytes, body, taken)) return opened;
            if (!readFormat(body, taken, layout)) return opened;
            format = true;
            // The body bytes already read are taken off, as the seek below starts from the
            // position after them.
            skip -= taken;
        }
        if (!bytes.seek(bytes.position() + skip)) return opened;
    }
    if (layout.rate < static_cast<std::uint32_t>(MinDecodedSampleRate)) {
        opened.problem = InputProblem::RateTooLow;
        return opened;
    }
    opened.problem = InputProblem::None;
    const std::optional<std::uint64_t> length = bytes.length();
    // The position is now the start of the data. After a 44-byte header, a source of 644 bytes
    // that declares 1000 of data holds 600, or 150 frames of 4 bytes.
    if (layout.dataBytes && length && *length >= bytes.position()) {
        const std::uint64_t frameBytes =
            static_cast<std::uint64_t>(layout.channels) * static_cast<std::uint64_t>(layout.bits / 8);
        opened.frames = std::min(*layout.dataBytes, *length - bytes.position()) / frameBytes;
    }
    opened.samples = std::make_unique<WaveSource>(bytes, layout);
    return opened;
}

}  // namespace plor::decode
