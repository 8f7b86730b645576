// A stopwatch on a recording, as an examiner times one: the standard units
// of what the text sends (fifty a word), counted here from the codes, over
// the time from the recording's first key-down to its last key-up. The
// tests hold the recorder's told speed and the grading's measured one
// against it.
#pragma once

#include <string>

#include "record/band_chain.hpp"
#include "text/morse_code.hpp"
#include "text/morse_timing.hpp"
#include "text/sent_text.hpp"

namespace plor::test {

/// The standard units of `sent` from its first element to its last.
inline double standardUnitsOf(const SentText& sent) {
    double units = 0;
    for (std::size_t at = 0; at < sent.size(); ++at) {
        const MorseCode code = morseCode(static_cast<unsigned char>(sent.characters()[at]));
        for (int element = 0; element < code.length; ++element) {
            units += code.isDah(element) ? DahUnits : DitUnits;
            if (element > 0) units += ElementGapUnits;
        }
        const Gap gap = sent.gapBefore(at);
        units += gap == Gap::Word        ? WordGapUnits
                 : gap == Gap::Character ? CharacterGapUnits
                 : gap == Gap::Joined    ? ElementGapUnits
                                         : 0;
    }
    return units;
}

/// The stopwatch speed of the recording of `text` with `settings`.
inline double stopwatchWpmOf(const std::string& text, const record::RecordSettings& settings) {
    SentText sent;
    static_cast<void>(sent.add(text));
    record::BandKeying keying(sent, settings);
    record::KeySource& key = keying.key();
    const double perSecond = static_cast<double>(key.frame().perSecond);
    record::KeyDown element;
    bool first = true;
    record::Ticks start = 0, end = 0;
    while (key.next(element)) {
        if (first) start = element.start;
        first = false;
        end = element.end;
    }
    return stopwatchWpm(standardUnitsOf(sent), static_cast<double>(end - start) / perSecond);
}

}  // namespace plor::test
