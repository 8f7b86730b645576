// A Morse decoder for the tests of the recording: it reads the samples back
// the way a listener would, knowing only the speeds.
//
// The envelope is the set of samples louder than a threshold, with the short
// dips at the tone's zero crossings bridged; its on and off runs are measured
// in units and gap lengths worked out here from the ARRL formula, and the
// codes are turned back into characters by a table of its own, so that a
// mistake in the recorder's table or timing shows as a wrong character.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "record/record_settings.hpp"

namespace plor::test {

/// Samples [begin, end) of one keyed element.
struct ToneRun {
    std::size_t begin;
    std::size_t end;
};

/// The runs of samples whose magnitude passes `threshold`, a dip of at most
/// `bridge` samples inside a run taken as part of it.
inline std::vector<ToneRun> toneRuns(const std::vector<std::int16_t>& samples, int threshold, std::size_t bridge) {
    std::vector<ToneRun> runs;
    for (std::size_t n = 0; n < samples.size(); ++n) {
        if (std::abs(samples[n]) <= threshold) continue;
        if (!runs.empty() && n - runs.back().end <= bridge)
            runs.back().end = n + 1;
        else
            runs.push_back(ToneRun{n, n + 1});
    }
    return runs;
}

/// The durations the sending should have, in seconds.
struct SendingTimes {
    double unit;
    double characterGap;
    double wordGap;
};

inline SendingTimes sendingTimes(record::Speed speed) {
    double s = speed.overall;
    double c = speed.character;
    double stretch = (60 * c - 37.2 * s) / (c * s);
    return SendingTimes{1.2 / c, 3 * stretch / 19, 7 * stretch / 19};
}

inline const std::map<std::string, char>& characterOfCode() {
    static const std::map<std::string, char> table = [] {
        static const char* const codes[] = {
            "A.-",     "B-...",   "C-.-.",   "D-..",   "E.",      "F..-.",   "G--.",    "H....",  "I..",
            "J.---",   "K-.-",    "L.-..",   "M--",    "N-.",     "O---",    "P.--.",   "Q--.-",  "R.-.",
            "S...",    "T-",      "U..-",    "V...-",  "W.--",    "X-..-",   "Y-.--",   "Z--..",  "0-----",
            "1.----",  "2..---",  "3...--",  "4....-", "5.....",  "6-....",  "7--...",  "8---..", "9----.",
            "..-.-.-", ",--..--", "?..--..", "/-..-.", "--....-", "@.--.-.", "$...-..-"};
        std::map<std::string, char> byCode;
        for (const char* entry : codes) byCode[entry + 1] = entry[0];
        return byCode;
    }();
    return table;
}

/// The codes a recording keys, as dots and dashes: a space between two
/// characters, " / " for a word gap. An element of no plausible length reads
/// as '#'.
inline std::string decodeMorseCodes(const std::vector<std::int16_t>& samples, int sampleRate, record::Speed speed) {
    // An eighth of the amplitude: past the rise's first few percent, and
    // the tone dips below it only briefly around its zero crossings.
    const std::vector<ToneRun> runs = toneRuns(samples, 2048, static_cast<std::size_t>(sampleRate / 200));
    const SendingTimes times = sendingTimes(speed);
    const double unit = times.unit * sampleRate;
    const double wordThreshold = (times.characterGap + times.wordGap) / 2 * sampleRate;

    std::string codes;
    for (std::size_t i = 0; i < runs.size(); ++i) {
        if (i > 0) {
            double off = static_cast<double>(runs[i].begin - runs[i - 1].end);
            if (off >= 2 * unit) codes += off >= wordThreshold ? " / " : " ";
        }
        double units = static_cast<double>(runs[i].end - runs[i].begin) / unit;
        if (std::fabs(units - 1) < 0.5)
            codes += '.';
        else if (std::fabs(units - 3) < 0.5)
            codes += '-';
        else
            codes += '#';
    }
    return codes;
}

/// The text a recording sends: its characters, and a space for each word
/// gap. An element of no plausible length, or a code of no character, reads
/// as '#'.
inline std::string decodeMorse(const std::vector<std::int16_t>& samples, int sampleRate, record::Speed speed) {
    const std::string codes = decodeMorseCodes(samples, sampleRate, speed);
    std::string text;
    std::string::size_type at = 0;
    while (at < codes.size()) {
        std::string::size_type end = codes.find(' ', at);
        if (end == std::string::npos) end = codes.size();
        std::string code = codes.substr(at, end - at);
        if (code == "/") {
            text += ' ';
        } else {
            auto found = characterOfCode().find(code);
            text += found == characterOfCode().end() ? '#' : found->second;
        }
        at = end + 1;
    }
    return text;
}

}  // namespace plor::test
