// The container picked by format, and the tags made from the run.
#include "record/audio_file.hpp"

#include "record/encoders.hpp"
#include "record/wave_file.hpp"

namespace plor {

std::string titleOfText(std::string_view name) {
    if (name == "-") return "standard input";
    std::string_view::size_type slash = name.find_last_of("/\\");
    std::string_view file = slash == std::string_view::npos ? name : name.substr(slash + 1);
    std::string_view::size_type dot = file.rfind('.');
    // A name that is all extension, as `.txt`, keeps it.
    if (dot != std::string_view::npos && dot > 0) file = file.substr(0, dot);
    return std::string(file);
}

std::string commentOfSettings(const RecordSettings& settings) {
    return std::to_string(settings.speed.overall) + " wpm, characters at " +
           std::to_string(settings.speed.character) + " wpm, " + std::to_string(settings.toneHz) + " Hz";
}

bool encoderLoads(AudioFormat format) {
    switch (format) {
    case AudioFormat::Wav: return true;
#ifdef PLOR_WITH_FLAC
    case AudioFormat::Flac: return flacLoads();
#endif
#ifdef PLOR_WITH_VORBIS
    case AudioFormat::Ogg: return vorbisLoads();
#endif
#ifdef PLOR_WITH_OPUS
    case AudioFormat::Opus: return opusLoads();
#endif
#ifdef PLOR_WITH_MP3
    case AudioFormat::Mp3: return mp3Loads();
#endif
    default: return false;
    }
}

bool writeAudioFile(AudioFormat format, SampleSource& samples, const AudioTags& tags, OutputStream& out) {
    static_cast<void>(tags);  // unused when no encoder is built
    switch (format) {
    case AudioFormat::Wav: return writeWaveFile(samples, out);
#ifdef PLOR_WITH_FLAC
    case AudioFormat::Flac: return writeFlacFile(samples, tags, out);
#endif
#ifdef PLOR_WITH_VORBIS
    case AudioFormat::Ogg: return writeVorbisFile(samples, tags, out);
#endif
#ifdef PLOR_WITH_OPUS
    case AudioFormat::Opus: return writeOpusFile(samples, tags, out);
#endif
#ifdef PLOR_WITH_MP3
    case AudioFormat::Mp3: return writeMp3File(samples, tags, out);
#endif
    default: return false;  // not built: the caller checks formatBuilt first
    }
}

}  // namespace plor
