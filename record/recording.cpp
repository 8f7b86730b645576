// The WAV writer: the header, then the elements and the silences between
// them at the samples the timing gives.
//
// An element's sound depends only on its length in samples, and boundaries
// rounded to whole samples give each dot and each dash one of two lengths,
// so the few distinct elements are rendered once and copied from then on;
// the silence is zeros. The cost per sample is a copy.
#include "record/recording.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>
#include <vector>

#include "record/keyed_tone.hpp"
#include "text/morse_code.hpp"
#include "record/morse_timing.hpp"

namespace plor {
namespace {

constexpr std::uint64_t BytesPerSample = 2;

// A text the MorseText no longer stores must be refused. Its n characters
// last at least one unit each and the gaps between them three steps, a step
// never shorter than a unit; the shortest unit is 1.2 / MaxWpm seconds, at
// the lowest rate MinSampleRate / 50 samples. Rounding loses less than one.
constexpr std::uint64_t leastDataBytes(std::uint64_t characters) {
    std::uint64_t samplesPerUnit = MinSampleRate / 50;
    return BytesPerSample * ((4 * characters - 3) * samplesPerUnit - 1);
}
static_assert(MinSampleRate % 50 == 0 && MaxWpm == 60, "leastDataBytes assumes a whole unit of samples");
static_assert(leastDataBytes(MorseText::MaxStoredCharacters + 1) > MaxWaveDataBytes,
              "a text that is not stored whole must be too long to record");

std::uint64_t addSaturating(std::uint64_t a, std::uint64_t b) {
    return a > UINT64_MAX - b ? UINT64_MAX : a + b;
}

std::uint64_t totalSamples(const MorseText& text, const MorseTiming& timing) {
    std::uint64_t sending = text.characters() > 0 ? timing.sampleAt(text.end()) : 0;
    return addSaturating(sending, 2 * timing.silenceSamples());
}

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
    putLittleEndian(at, rate * BytesPerSample, 4);  // bytes per second
    putLittleEndian(at, BytesPerSample, 2);         // bytes per sample frame
    putLittleEndian(at, 16, 2);                     // bits per sample
    tag("data");
    putLittleEndian(at, data, 4);
    return header;
}

// Hands the samples to the stream in whole buffers: it fills the stream's
// own buffer in place (reserve and commit), so nothing is copied twice and
// every write to the file is a full block.
class BlockWriter {
public:
    explicit BlockWriter(OutputStream& out) : out_(out) {}

    void copy(const void* bytes, std::size_t size) {
        const auto* from = static_cast<const char*>(bytes);
        while (size > 0) {
            std::size_t n = room(size);
            std::memcpy(at_, from, n);
            advance(n);
            from += n;
            size -= n;
        }
    }

    void zeros(std::uint64_t size) {
        while (size > 0) {
            std::size_t n = room(size);
            std::memset(at_, 0, n);
            advance(n);
            size -= n;
        }
    }

    /// Leaves the last, partly filled block in the stream.
    void finish() {
        out_.commit(filled_);
        filled_ = 0;
        left_ = 0;
    }

private:
    std::size_t room(std::uint64_t wanted) {
        if (left_ == 0) {
            finish();
            at_ = out_.reserve(OutputStream::Capacity);
            left_ = OutputStream::Capacity;
        }
        return static_cast<std::size_t>(std::min<std::uint64_t>(wanted, left_));
    }
    void advance(std::size_t n) {
        at_ += n;
        filled_ += n;
        left_ -= n;
    }

    OutputStream& out_;
    char* at_ = nullptr;
    std::size_t filled_ = 0;
    std::size_t left_ = 0;
};

// The rendered elements, by length. Only four lengths occur in a recording,
// a dot's and a dash's each rounded down or up; the cache is bounded anyway.
class ElementCache {
public:
    explicit ElementCache(const KeyedTone& tone) : tone_(tone) {}

    std::string_view element(std::uint64_t length) {
        for (const Element& element : elements_)
            if (element.length == length) return bytesOf(element);
        Element* slot = nullptr;
        if (elements_.size() < MaxElements) {
            slot = &elements_.emplace_back();
        } else {
            slot = &elements_[next_];
            next_ = (next_ + 1) % MaxElements;
        }
        Element& element = *slot;
        element.length = length;
        element.bytes.resize(static_cast<std::size_t>(length * BytesPerSample));
        tone_.render(static_cast<std::size_t>(length), element.bytes.data());
        return bytesOf(element);
    }

private:
    struct Element {
        std::uint64_t length = 0;
        std::vector<unsigned char> bytes;
    };
    static std::string_view bytesOf(const Element& element) {
        return {reinterpret_cast<const char*>(element.bytes.data()), element.bytes.size()};
    }
    static constexpr std::size_t MaxElements = 8;

    KeyedTone tone_;
    std::vector<Element> elements_;
    std::size_t next_ = 0;  // the slot to reuse when all are taken
};

}  // namespace

std::uint64_t waveDataBytes(const MorseText& text, const RecordSettings& settings) {
    std::uint64_t samples = totalSamples(text, MorseTiming(settings.speed, settings.sampleRate));
    return samples > UINT64_MAX / BytesPerSample ? UINT64_MAX : samples * BytesPerSample;
}

bool fitsWaveFile(const MorseText& text, const RecordSettings& settings) {
    return text.isComplete() && waveDataBytes(text, settings) <= MaxWaveDataBytes;
}

double sendingMinutes(const MorseText& text, Speed speed) {
    // The time of a position does not depend on the sample rate.
    return MorseTiming(speed, DefaultSampleRate).secondsAt(text.end()) / 60;
}

bool writeRecording(const MorseText& text, const RecordSettings& settings, OutputStream& out) {
    if (!fitsWaveFile(text, settings)) return false;
    const MorseTiming timing(settings.speed, settings.sampleRate);
    const std::uint64_t silence = timing.silenceSamples();
    const std::uint64_t total = totalSamples(text, timing);
    BlockWriter file(out);
    file.copy(waveHeader(settings.sampleRate, total * BytesPerSample).data(), WaveHeaderBytes);

    ElementCache elements(KeyedTone(settings.toneHz, settings.sampleRate, settings.riseMs));
    std::uint64_t written = 0;  // samples
    SendingPosition at;
    int gapBefore = 0;  // steps: none before the first character
    for (char symbol : text.symbols()) {
        if (symbol == MorseText::WordGap) {
            gapBefore = WordGapSteps;
            continue;
        }
        at.gapSteps += gapBefore;
        gapBefore = CharacterGapSteps;
        MorseCode code = morseCode(static_cast<unsigned char>(symbol));
        for (int element = 0; element < code.length; ++element) {
            if (element > 0) at.units += 1;  // the gap inside the character
            std::uint64_t start = silence + timing.sampleAt(at);
            at.units += code.isDash(element) ? DashUnits : DotUnits;
            std::uint64_t end = silence + timing.sampleAt(at);
            file.zeros((start - written) * BytesPerSample);
            std::string_view sound = elements.element(end - start);
            file.copy(sound.data(), sound.size());
            written = end;
        }
        // A closed pipe or a full disk fails every later write too.
        if (out.failed()) return false;
    }
    // The walk ends where the text's own count put the end; were they ever
    // to disagree, the file would not match its header.
    if (written > total) return false;
    file.zeros((total - written) * BytesPerSample);
    file.finish();
    return out.flush();
}

}  // namespace plor
