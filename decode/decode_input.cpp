// Telling a key log from audio, reading a key log, and plor's own reader of
// PCM WAV for builds without libsndfile.
#include "decode/decode_input.hpp"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "decode/morse_reader.hpp"
#include "decode/sound_file.hpp"

namespace plor::decode {
namespace {

// Sorts an input held in memory into a key log or audio and turns it into one DecodeInput, which
// decodeInput then hands to the timeline reader or the audio decoder. Both the test for a key log
// and the reading of one go through forEachLine and readEvent, so they agree on what an event is.
// Audio goes to readSoundFile where the library is built in, and otherwise to readWave, which
// walks the RIFF chunks and mixes the channels to 16-bit mono. Failures are not thrown here but
// left in the result's problem field.
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

std::string lowered(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// A decimal of milliseconds: digits, then an optional point and digits.
bool parseMilliseconds(std::string_view text, double& value) {
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
    if (text.empty()) return false;
    double whole = 0, scale = 1;
    bool point = false, digits = false;
    for (char c : text) {
        if (c == '.' && !point) {
            point = true;
            continue;
        }
        if (c < '0' || c > '9') return false;
        digits = true;
        if (point) {
            // Each digit after the point weighs a tenth of the one before: for 12.5, whole is 12,
            // scale drops to 0.1 and 5 * 0.1 is added.
            scale /= 10;
            whole += (c - '0') * scale;
        } else {
            whole = whole * 10 + (c - '0');
        }
        // Checked at every digit, so a long run of digits is refused before the sum can grow
        // without bound.
        if (whole > 1e12) return false;
    }
    value = whole;
    // A lone point passes the loop without a digit, and is refused here.
    return digits;
}

// One line of a key log: which event, and its number.
enum class Event { None, Down, Up, Mark, Space, Bad };

// Sorts a line by its word and by whether a comma follows it; ms holds a usable number only when
// the result is neither None nor Bad.
Event readEvent(std::string_view line, double& ms) {
    while (!line.empty() && isBlank(line.front())) line.remove_prefix(1);
    while (!line.empty() && isBlank(line.back())) line.remove_suffix(1);
    if (line.empty() || line.front() == '#') return Event::None;
    const std::size_t cut = line.find_first_of(" \t,");
    if (cut == std::string_view::npos) return Event::Bad;
    const std::string word = lowered(line.substr(0, cut));
    std::string_view rest = line.substr(cut);
    while (!rest.empty() && isBlank(rest.front())) rest.remove_prefix(1);
    // The separator is part of the syntax: "down 120" and "MARK,120" are events, while "down,120"
    // and "MARK 120" are Bad. Blanks may stand before the comma.
    const bool comma = !rest.empty() && rest.front() == ',';
    if (comma) rest.remove_prefix(1);
    if (!parseMilliseconds(rest, ms)) return Event::Bad;
    if (!comma && word == "down") return Event::Down;
    if (!comma && word == "up") return Event::Up;
    if (comma && word == "mark") return Event::Mark;
    if (comma && word == "space") return Event::Space;
    return Event::Bad;
}

// The lines of the bytes, each without its newline.
template <class Visit>
void forEachLine(Bytes bytes, Visit visit) {
    std::size_t start = 0;
    // Runs one step past the last byte, so a final line without a newline is visited too. Bytes
    // that end in a newline give one more, empty line, which readEvent skips.
    for (std::size_t at = 0; at <= bytes.size; ++at) {
        if (at < bytes.size && bytes.data[at] != '\n') continue;
        const std::string_view line(reinterpret_cast<const char*>(bytes.data) + start, at - start);
        if (!visit(line)) return;
        start = at + 1;
    }
}

// Starts at the highest byte and shifts it up as lower ones join: the bytes 0x44 0xAC give 0xAC44,
// or 44100. At most four bytes fit the result.
std::uint32_t little(const unsigned char* p, int bytes) {
    std::uint32_t value = 0;
    for (int i = bytes - 1; i >= 0; --i) value = value << 8 | p[i];
    return value;
}

}  // namespace

bool looksLikeKeyLog(Bytes bytes) {
    bool found = false;
    std::size_t looked = 0;
    forEachLine(bytes, [&](std::string_view line) {
        double ms = 0;
        const Event event = readEvent(line, ms);
        // Gives up at the thousandth blank or comment line, leaving found false; otherwise the
        // first other line alone decides.
        if (event == Event::None) return ++looked < 1000;
        found = event != Event::Bad;
        return false;
    });
    return found;
}

DecodeInput readKeyLog(Bytes bytes) {
    DecodeInput input;
    input.keyLog = true;
    std::size_t number = 0;
    bool down = false, started = false;
    double since = 0;   // when the present state began (down/up), ms
    double clock = 0;   // the time reached (MARK/SPACE), ms
    forEachLine(bytes, [&](std::string_view line) {
        ++number;
        double ms = 0;
        const Event event = readEvent(line, ms);
        if (event == Event::None) return true;
        if (event == Event::Bad) {
            input.problem = InputProblem::BadKeyLog;
            input.badLine = number;
            return false;
        }
        if (event == Event::Mark || event == Event::Space) {
            // Lengths carry no times of their own, so each span starts at the sum of those before
            // it: MARK,60 then SPACE,40 gives spans at 0 and 0.06 s.
            input.timeline.push_back(KeySpan{clock / 1000, ms / 1000, event == Event::Mark});
            clock += ms;
            return true;
        }
        // Times of events never run back; an event that repeats the state
        // changes nothing.
        if (started && ms < since) {
            input.problem = InputProblem::BadKeyLog;
            input.badLine = number;
            return false;
        }
        const bool nowDown = event == Event::Down;
        // A span is written only when the state changes, since only then is its length known: down
        // 100, up 160 gives a mark at 0.1 s of 0.06 s. The state begun by the last event therefore
        // gets no span.
        if (started && nowDown != down) input.timeline.push_back(KeySpan{since / 1000, (ms - since) / 1000, down});
        // A repeated state keeps its first time, so down 0, down 30, up 60 is still one mark of 60
        // ms.
        if (!started || nowDown != down) since = ms;
        started = true;
        down = nowDown;
        return true;
    });
    return input;
}

DecodeInput readWave(Bytes bytes) {
    DecodeInput input;
    // Set before any check, so every early return below reports NotAudio unless it names another
    // problem.
    input.problem = InputProblem::NotAudio;
    if (bytes.size < 12 || std::memcmp(bytes.data, "RIFF", 4) != 0 || std::memcmp(bytes.data + 8, "WAVE", 4) != 0)
        return input;
    int channels = 0, bits = 0, format = 0;
    std::uint32_t rate = 0;
    for (std::size_t at = 12; at + 8 <= bytes.size;) {
        const unsigned char* chunk = bytes.data + at;
        const std::uint64_t size = little(chunk + 4, 4);
        const std::size_t body = at + 8;
        if (std::memcmp(chunk, "fmt ", 4) == 0 && size >= 16 && body + 16 <= bytes.size) {
            format = static_cast<int>(little(chunk + 8, 2));
            channels = static_cast<int>(little(chunk + 10, 2));
            rate = little(chunk + 12, 4);
            bits = static_cast<int>(little(chunk + 22, 2));
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            // The format is still 0 if no usable fmt chunk came before the data, so such a file is
            // refused here as well.
            if (format != 1 && format != 0xFFFE) return input;
            if (channels < 1 || (bits != 8 && bits != 16 && bits != 24 && bits != 32) || rate == 0) return input;
            if (rate < static_cast<std::uint32_t>(LeastSampleRate)) {
                input.problem = InputProblem::RateTooLow;
                return input;
            }
            const std::size_t width = static_cast<std::size_t>(bits / 8);
            const std::size_t frame = width * static_cast<std::size_t>(channels);
            // The loop's condition keeps body within the bytes, so the subtraction cannot wrap; a
            // declared size past the end is cut to what is there.
            const std::uint64_t held = std::min<std::uint64_t>(size, bytes.size - body);
            // Whole frames only: 10 bytes of 16-bit stereo, at 4 bytes a frame, give 2 frames and
            // the last 2 bytes are dropped.
            const std::uint64_t frames = held / frame;
            // Must come before the resize, which would otherwise ask for memory by the input's
            // length.
            if (frames > MostSamples) {
                input.problem = InputProblem::TooLong;
                return input;
            }
            input.audio.sampleRate = static_cast<int>(std::min<std::uint32_t>(rate, 1U << 30));
            input.audio.samples.resize(static_cast<std::size_t>(frames));
            const unsigned char* data = bytes.data + body;
            if (width == 2 && channels == 1) {
                // plor's own recordings: each sample as it stands, in a loop
                // the compiler turns into wide moves.
                std::int16_t* out = input.audio.samples.data();
                for (std::size_t f = 0; f < frames; ++f)
                    out[f] = static_cast<std::int16_t>(data[2 * f] | data[2 * f + 1] << 8);
                input.problem = InputProblem::None;
                return input;
            }
            for (std::size_t f = 0; f < frames; ++f) {
                long sum = 0;
                for (int c = 0; c < channels; ++c) {
                    const unsigned char* p = data + f * frame + static_cast<std::size_t>(c) * width;
                    long value;
                    // Bytes of 8-bit WAV are unsigned around 128, so they are centred and scaled
                    // to 16 bits: 0 becomes -32768, 128 becomes 0 and 255 becomes 32512.
                    if (width == 1) value = (static_cast<long>(p[0]) - 128) * 256;
                    else value = static_cast<std::int16_t>(little(p + width - 2, 2));
                    sum += value;
                }
                // The mean of 16-bit values stays within 16 bits, and even 65535 channels at full
                // scale keep the sum within a 32-bit long.
                input.audio.samples[f] = static_cast<std::int16_t>(sum / channels);
            }
            input.problem = InputProblem::None;
            return input;
        }
        // RIFF pads a chunk of odd length to an even one, so a size of 5 moves on by 6 bytes. The
        // 64-bit size keeps the added byte from wrapping, and a step past the end just ends the
        // loop.
        at = body + static_cast<std::size_t>(std::min<std::uint64_t>(size + (size & 1), bytes.size));
    }
    return input;
}

// The key log test comes first, as it needs only the leading lines and spares text a trip through
// the audio readers.
DecodeInput readDecodeInput(Bytes bytes) {
    if (looksLikeKeyLog(bytes)) return readKeyLog(bytes);
    if (!audioLibraryBuilt()) {
        DecodeInput wave = readWave(bytes);
        // Only NotAudio is reworded, so RateTooLow and TooLong from the WAV reader reach the
        // caller unchanged.
        if (wave.problem == InputProblem::NotAudio && !bytes.empty()) wave.problem = InputProblem::AudioNotBuilt;
        if (bytes.empty()) wave.problem = InputProblem::NotAudio;
        return wave;
    }
    return readSoundFile(bytes);
}

// The problem field is not consulted, so callers need to check it first; toneHz has no effect on a
// key log.
Decoding decodeInput(const DecodeInput& input, std::optional<int> toneHz) {
    if (input.keyLog) return readTimeline(input.timeline, 0);
    return decodeAudio(input.audio, toneHz);
}

}  // namespace plor::decode
