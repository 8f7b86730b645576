// The names of the containers, and which of them this build writes. The
// build defines PLOR_WITH_FLAC and the others for each library it found.
#include "record/audio_format.hpp"

#include <cstddef>

namespace plor {
namespace {

struct FormatRow {
    AudioFormat format;
    const char* name;
    const char* title;
    bool built;
};

#ifdef PLOR_WITH_FLAC
constexpr bool FlacBuilt = true;
#else
constexpr bool FlacBuilt = false;
#endif
#ifdef PLOR_WITH_VORBIS
constexpr bool VorbisBuilt = true;
#else
constexpr bool VorbisBuilt = false;
#endif
#ifdef PLOR_WITH_OPUS
constexpr bool OpusBuilt = true;
#else
constexpr bool OpusBuilt = false;
#endif
#ifdef PLOR_WITH_MP3
constexpr bool Mp3Built = true;
#else
constexpr bool Mp3Built = false;
#endif

constexpr FormatRow Rows[] = {
    {AudioFormat::Wav, "wav", "WAV", true},
    {AudioFormat::Flac, "flac", "FLAC", FlacBuilt},
    {AudioFormat::Ogg, "ogg", "Ogg Vorbis", VorbisBuilt},
    {AudioFormat::Opus, "opus", "Opus", OpusBuilt},
    {AudioFormat::Mp3, "mp3", "MP3", Mp3Built},
};

const FormatRow& rowOf(AudioFormat format) { return Rows[static_cast<std::size_t>(format)]; }

// Letters compared without the locale: only ASCII letters fold.
bool sameIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

struct ExtensionRow {
    const char* extension;
    AudioFormat format;
};

constexpr ExtensionRow Extensions[] = {
    {"wav", AudioFormat::Wav}, {"flac", AudioFormat::Flac}, {"ogg", AudioFormat::Ogg},
    {"oga", AudioFormat::Ogg}, {"opus", AudioFormat::Opus}, {"mp3", AudioFormat::Mp3},
};

}  // namespace

const char* formatName(AudioFormat format) { return rowOf(format).name; }

const char* formatTitle(AudioFormat format) { return rowOf(format).title; }

bool formatBuilt(AudioFormat format) { return rowOf(format).built; }

std::optional<AudioFormat> parseAudioFormat(std::string_view name) {
    for (const FormatRow& row : Rows)
        if (sameIgnoringCase(name, row.name)) return row.format;
    return std::nullopt;
}

AudioFormat formatOfOutput(std::string_view name) {
    // The extension of the last part of the path: a dot in a folder's name
    // is not one, nor is the dot that begins a hidden file's name.
    std::string_view::size_type slash = name.find_last_of("/\\");
    std::string_view file = slash == std::string_view::npos ? name : name.substr(slash + 1);
    std::string_view::size_type dot = file.rfind('.');
    if (dot == std::string_view::npos || dot == 0) return AudioFormat::Wav;
    for (const ExtensionRow& row : Extensions)
        if (sameIgnoringCase(file.substr(dot + 1), row.extension)) return row.format;
    return AudioFormat::Wav;
}

std::string describeBuiltFormats() {
    std::string built;
    std::string without;
    for (const FormatRow& row : Rows) {
        std::string& list = row.built ? built : without;
        if (!list.empty()) list += ", ";
        list += row.title;
    }
    std::string line = "Records " + built;
    if (!without.empty()) line += "; built without " + without;
    return line + ".\n";
}

}  // namespace plor
