// The kinds of copies, by name and by first bytes.
#include "app/copy_kind.hpp"

#include <array>
#include <cstddef>
#include <string>

namespace plor {
namespace {

constexpr std::array<std::string_view, 6> RecordingExtensions = {".wav", ".flac", ".ogg", ".oga", ".opus", ".mp3"};

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool endsWithFolded(std::string_view name, std::string_view end) {
    if (name.size() < end.size()) return false;
    const std::string_view tail = name.substr(name.size() - end.size());
    for (std::size_t at = 0; at < end.size(); ++at)
        if (lower(tail[at]) != end[at]) return false;
    return true;
}

bool startsWith(std::string_view text, std::string_view start) { return text.substr(0, start.size()) == start; }

// The containers' signatures: RIFF WAVE, FLAC, Ogg (Vorbis and Opus), and an
// MP3 with an ID3 tag or starting on a frame's sync bits.
bool looksLikeRecording(std::string_view head) {
    if (head.size() >= 12 && startsWith(head, "RIFF") && head.substr(8, 4) == "WAVE") return true;
    if (startsWith(head, "fLaC") || startsWith(head, "OggS") || startsWith(head, "ID3")) return true;
    return head.size() >= 2 && static_cast<unsigned char>(head[0]) == 0xFF &&
           (static_cast<unsigned char>(head[1]) & 0xE0) == 0xE0;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The first line that holds anything is a key event and nothing else: a
// word for the key's state, then its length in milliseconds.
bool looksLikeKeyLog(std::string_view head) {
    std::size_t at = 0;
    while (at < head.size() && (head[at] == ' ' || head[at] == '\t' || head[at] == '\r' || head[at] == '\n')) ++at;
    std::string_view line = head.substr(at);
    line = line.substr(0, line.find('\n'));
    std::size_t word = 0;
    while (word < line.size() && lower(line[word]) >= 'a' && lower(line[word]) <= 'z') ++word;
    std::string_view state = line.substr(0, word);
    std::string folded;
    for (char c : state) folded.push_back(lower(c));
    std::size_t number = word;
    if (folded == "down" || folded == "up") {
        if (number == line.size() || (line[number] != ' ' && line[number] != '\t')) return false;
        while (number < line.size() && (line[number] == ' ' || line[number] == '\t')) ++number;
    } else if (folded == "mark" || folded == "space") {
        if (number == line.size() || line[number] != ',') return false;
        ++number;
    } else {
        return false;
    }
    if (number == line.size() || !isDigit(line[number])) return false;
    while (number < line.size() && isDigit(line[number])) ++number;
    while (number < line.size() && (line[number] == ' ' || line[number] == '\t' || line[number] == '\r')) ++number;
    return number == line.size();
}

}  // namespace

CopyKind copyKindOf(std::string_view name, std::string_view head) {
    for (std::string_view extension : RecordingExtensions)
        if (endsWithFolded(name, extension)) return CopyKind::Recording;
    if (looksLikeRecording(head)) return CopyKind::Recording;
    if (looksLikeKeyLog(head)) return CopyKind::KeyLog;
    return CopyKind::Written;
}

}  // namespace plor
