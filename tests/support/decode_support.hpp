// What the decoder's tests share: texts seeded at random, a recording
// rendered in memory with band conditions, and the edit distance between
// what was sent and what was decoded.
#pragma once

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "decode/key_detector.hpp"
#include "record/band_chain.hpp"
#include "record/record_settings.hpp"
#include "support/edit_distance.hpp"
#include "text/sent_text.hpp"

namespace plor::test {

/// Groups of 2 to 7 of the 43 characters, `count` characters in all.
inline std::string randomText(std::uint32_t seed, std::size_t count) {
    static const std::string Alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.,/?-@$";
    std::mt19937 random(seed);
    std::string text;
    std::size_t made = 0;
    while (made < count) {
        if (!text.empty()) text += ' ';
        const std::size_t length = 2 + random() % 6;
        for (std::size_t i = 0; i < length; ++i) text += Alphabet[random() % Alphabet.size()];
        made += length;
    }
    return text;
}

/// The recording of `text` with `settings`, as mono samples.
inline decode::Audio renderAudio(const std::string& text, const record::RecordSettings& settings) {
    SentText sent;
    static_cast<void>(sent.add(text));
    record::BandChain chain(sent, settings, settings.sampleRate);
    record::SampleSource& source = chain.samples();
    decode::Audio audio;
    audio.sampleRate = source.sampleRate();
    audio.samples.resize(static_cast<std::size_t>(source.totalSamples()));
    std::size_t at = 0;
    while (std::size_t got =
               source.read(audio.samples.data() + at, std::min<std::size_t>(4096, audio.samples.size() - at)))
        at += got;
    audio.samples.resize(at);
    return audio;
}

/// The characters of a text without its spaces.
inline std::string withoutSpaces(const std::string& text) {
    std::string out;
    for (char c : text)
        if (c != ' ' && c != '\n') out += c;
    return out;
}

}  // namespace plor::test
