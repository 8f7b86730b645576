// Telling audio from a key log, reading a key log, and opening audio by the
// reader its bytes need.
#include "decode/decode_input.hpp"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "decode/byte_source.hpp"
#include "decode/morse_reader.hpp"
#include "decode/mp3_reader.hpp"
#include "decode/sound_file.hpp"
#include "decode/stream_decoder.hpp"
#include "decode/stream_ends.hpp"
#include "decode/wave_reader.hpp"

namespace plor::decode {
namespace {

constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";

// Sorts an input held in memory into a key log or audio and turns it into one DecodeInput, which
// decodeInput then hands to the timeline reader or the audio decoder. Both the test for a key log
// and the reading of one go through forEachLine and readEvent, so they agree on what an event is.
// Audio goes to readSoundFile where the library is built in, and otherwise to readWave, which
// walks the RIFF chunks and mixes the channels to 16-bit mono. Failures are not thrown here but
// left in the result's problem field.
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
    return text;
}

std::string lowered(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// A decimal of milliseconds: digits, then an optional point and digits. A
// number too large for any log is read as large, to be refused as such.
bool parseMilliseconds(std::string_view text, double& value) {
    text = trimmed(text);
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
            scale /= 10;
            whole += (c - '0') * scale;
        } else {
            whole = std::min(whole * 10 + (c - '0'), 10 * MaxKeyLogMilliseconds);
        }
    }
    value = whole;
    return digits;
}

// One line of a key log: which event, and its number.
enum class Event { None, Down, Up, Mark, Space, Bad };

Event readEvent(std::string_view line, double& ms) {
    line = trimmed(line);
    if (line.empty() || line.front() == '#') return Event::None;
    const std::size_t cut = line.find_first_of(" \t,");
    if (cut == std::string_view::npos) return Event::Bad;
    const std::string word = lowered(line.substr(0, cut));
    std::string_view rest = trimmed(line.substr(cut));
    const bool comma = !rest.empty() && rest.front() == ',';
    if (comma) rest.remove_prefix(1);
    if (!parseMilliseconds(rest, ms)) return Event::Bad;
    if (!comma && word == "down") return Event::Down;
    if (!comma && word == "up") return Event::Up;
    if (comma && word == "mark") return Event::Mark;
    if (comma && word == "space") return Event::Space;
    return Event::Bad;
}

// The lines of the bytes, past a byte-order mark, each without its newline.
template <class Visit>
void forEachLine(Bytes bytes, Visit visit) {
    std::string_view text(reinterpret_cast<const char*>(bytes.data), bytes.size);
    if (text.substr(0, ByteOrderMark.size()) == ByteOrderMark) text.remove_prefix(ByteOrderMark.size());
    while (!text.empty()) {
        const std::size_t end = std::min(text.find('\n'), text.size());
        if (!visit(text.substr(0, end))) return;
        text.remove_prefix(std::min(end + 1, text.size()));
    }
}

bool startsWith(Bytes bytes, std::string_view start, std::size_t at = 0) {
    return bytes.size >= at + start.size() && std::memcmp(bytes.data + at, start.data(), start.size()) == 0;
}

// The containers' signatures: RIFF WAVE (and RF64 and Wave64), AIFF and
// AIFF-C, CAF, Sun's .snd, FLAC, Ogg (Vorbis and Opus), and an MP3 with an
// ID3 tag or starting on a frame's sync bits.
bool looksLikeAudio(Bytes head) {
    if ((startsWith(head, "RIFF") || startsWith(head, "RF64")) && startsWith(head, "WAVE", 8)) return true;
    if (startsWith(head, "FORM") && (startsWith(head, "AIFF", 8) || startsWith(head, "AIFC", 8))) return true;
    if (startsWith(head, "riff") || startsWith(head, "caff") || startsWith(head, ".snd")) return true;
    if (startsWith(head, "fLaC") || startsWith(head, "OggS") || startsWith(head, "ID3")) return true;
    return head.size >= 2 && head.data[0] == 0xFF && (head.data[1] & 0xE0) == 0xE0;
}

bool looksLikeKeyLog(Bytes head) {
    bool found = false;
    forEachLine(head, [&](std::string_view line) {
        double ms = 0;
        const Event event = readEvent(line, ms);
        if (event == Event::None) return true;
        found = event != Event::Bad;
        return false;
    });
    return found;
}

DecodeInput refused(InputProblem problem) {
    DecodeInput input;
    input.problem = problem;
    return input;
}

// The whole of a key log, read from where the source stands.
DecodeInput readKeyLogFrom(ByteSource& bytes) {
    std::vector<unsigned char> text;
    unsigned char block[1 << 16];
    for (;;) {
        const std::size_t got = bytes.read(block, sizeof block);
        text.insert(text.end(), block, block + got);
        if (bytes.failed()) return refused(InputProblem::ReadFailed);
        if (text.size() > MaxKeyLogBytes) return refused(InputProblem::TooLong);
        if (got < sizeof block) return readKeyLog(text);
    }
}

// The input opened: a key log read, or audio's source left to be read.
OpenedInput openInput(std::unique_ptr<ByteSource> owned) {
    OpenedInput opened;
    ByteSource& bytes = *owned;
    opened.bytes = std::move(owned);
    const auto take = [&](InputProblem problem, std::unique_ptr<SampleSource> samples) {
        opened.input.problem = problem;
        opened.samples = std::move(samples);
        return std::move(opened);
    };
    const Bytes head = bytes.head(SniffBytes);
    if (sniffInput(head) == InputKind::KeyLog) {
        opened.input = readKeyLogFrom(bytes);
        return opened;
    }
    // A WAV is read by plor's reader in every build; another coding in a
    // WAV goes on to libsndfile.
    OpenedWave wave = openWave(bytes);
    if (wave.problem != InputProblem::NotAudio) {
        opened.expectedSamples = wave.frames;
        return take(wave.problem, std::move(wave.samples));
    }
    if (!bytes.seek(0)) return take(InputProblem::NotAudio, nullptr);
    // MP3 by libmpg123 itself, kept quiet, where it can be loaded.
    if (looksLikeMpeg(head)) {
        OpenedMp3 mp3 = openMp3(bytes);
        if (mp3.problem != InputProblem::NotAudio && mp3.problem != InputProblem::NoAudioReader)
            return take(mp3.problem, std::move(mp3.samples));
        if (!bytes.seek(0)) return take(InputProblem::NotAudio, nullptr);
    }
    OpenedSound sound = openSoundFile(bytes);
    if (sound.problem != InputProblem::None && head.empty()) return take(InputProblem::NotAudio, nullptr);
    return take(sound.problem, std::move(sound.samples));
}

DecodeInput readInput(std::unique_ptr<ByteSource> bytes) {
    OpenedInput opened = openInput(std::move(bytes));
    if (opened.samples) takeSamples(*opened.samples, opened.input, opened.expectedSamples);
    return std::move(opened.input);
}

}  // namespace

InputKind sniffInput(Bytes head) {
    if (looksLikeAudio(head)) return InputKind::Audio;
    return looksLikeKeyLog(head) ? InputKind::KeyLog : InputKind::Text;
}

DecodeInput readKeyLog(Bytes bytes) {
    DecodeInput input;
    input.keyLog = true;
    std::size_t number = 0;
    Event form = Event::None;  // the first event: which of the two forms
    bool down = false, started = false;
    std::size_t downLine = 0;  // where the key last went down
    double since = 0;          // when the present state began (down/up), ms
    double clock = 0;          // the time reached (MARK/SPACE), ms
    const auto refuse = [&](KeyLogFault fault, std::size_t line) {
        input.problem = InputProblem::BadKeyLog;
        input.keyLogFault = fault;
        input.badLine = line;
        return false;
    };
    forEachLine(bytes, [&](std::string_view line) {
        ++number;
        double ms = 0;
        const Event event = readEvent(line, ms);
        if (event == Event::None) return true;
        if (event == Event::Bad) return refuse(KeyLogFault::NoEvent, number);
        const bool lengths = event == Event::Mark || event == Event::Space;
        if (form == Event::None) form = lengths ? Event::Mark : Event::Down;
        if (lengths != (form == Event::Mark)) return refuse(KeyLogFault::MixedForms, number);
        if (ms > MaxKeyLogMilliseconds) return refuse(KeyLogFault::TooLate, number);
        if (lengths) {
            if (clock + ms > MaxKeyLogMilliseconds) return refuse(KeyLogFault::TooLate, number);
            input.timeline.push_back(KeySpan{clock / 1000, ms / 1000, event == Event::Mark});
            clock += ms;
            return true;
        }
        if (started && ms < since) return refuse(KeyLogFault::OutOfOrder, number);
        const bool nowDown = event == Event::Down;
        // A state twice over has lost the event between: a `down` without
        // its `up` would join two elements into one.
        if (started && nowDown == down)
            return nowDown ? refuse(KeyLogFault::DownWithoutUp, downLine) : refuse(KeyLogFault::UpWithoutDown, number);
        if (started) input.timeline.push_back(KeySpan{since / 1000, (ms - since) / 1000, down});
        since = ms;
        started = true;
        down = nowDown;
        if (down) downLine = number;
        return true;
    });
    if (input.problem == InputProblem::None && started && down) refuse(KeyLogFault::DownWithoutUp, downLine);
    return input;
}

void takeSamples(SampleSource& source, DecodeInput& input, std::optional<std::uint64_t> expected) {
    input.audio.sampleRate = source.sampleRate();
    std::vector<std::int16_t>& samples = input.audio.samples;
    // Grown a block at a time, a vector would hold up to twice the samples
    // while it moves them.
    if (expected) samples.reserve(static_cast<std::size_t>(std::min(*expected, MaxSamples)));
    constexpr std::size_t Block = 1 << 14;
    for (;;) {
        const std::size_t had = samples.size();
        if (had >= MaxSamples) {
            std::int16_t more;
            if (source.read(&more, 1) == 0) break;
            input = refused(InputProblem::TooLong);
            return;
        }
        const std::size_t room = samples.capacity() - had;
        const std::size_t block = room > 0 ? std::min(room, Block) : Block;
        samples.resize(had + block);
        const std::size_t got = source.read(samples.data() + had, block);
        samples.resize(had + got);
        if (got == 0) break;
    }
    // What a header promised and was not there is given back; a vector
    // grown by blocks keeps its slack, as a copy would cost more.
    if (expected && samples.size() < samples.capacity()) samples.shrink_to_fit();
    if (source.readFailed()) {
        input = refused(InputProblem::ReadFailed);
        return;
    }
    input.shortfall = source.shortfall();
}

OpenedInput openDecodeInput(std::FILE* file) { return openInput(std::make_unique<StreamBytes>(file)); }

DecodeInput readDecodeInput(std::FILE* file) { return readInput(std::make_unique<StreamBytes>(file)); }

DecodeInput readDecodeInput(Bytes bytes) { return readInput(std::make_unique<MemoryBytes>(bytes)); }

// The problem field is not consulted, so callers need to check it first; toneHz has no effect on a
// key log.
Decoding decodeInput(const DecodeInput& input, std::optional<int> toneHz) {
    if (input.keyLog) return readTimeline(input.timeline, 0);
    return decodeAudio(input.audio, toneHz);
}

Decoding decodeOpened(OpenedInput& opened, std::optional<int> toneHz) {
    DecodeInput& input = opened.input;
    if (input.keyLog) return readTimeline(input.timeline, 0);
    SampleSource& samples = *opened.samples;
    Decoding decoding = decodeStream(samples, toneHz);
    if (samples.readFailed()) {
        input.problem = InputProblem::ReadFailed;
        return Decoding{};
    }
    input.shortfall = samples.shortfall();
    return decoding;
}

}  // namespace plor::decode
