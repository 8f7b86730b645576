// The checks of the band conditions' option values.
#include "record/band_conditions.hpp"

#include "record/record_settings.hpp"
#include "base/whole_number.hpp"

namespace plor::record {
namespace {

// A whole number from `low` to `high` with an optional leading `-`, and
// `+` when `plus` allows it.
std::optional<int> parseSigned(std::string_view text, int low, int high, bool plus) {
    // After a `+` only the digits of a number above zero may come.
    if (plus && !text.empty() && text[0] == '+') return parseWholeNumber(text.substr(1), 0, high);
    // A text without the `+` goes on whole, so a minus is read against a `low` that may be
    // negative, as in `-200` from -1000 to 1000.
    return parseWholeNumber(text, low, high);
}

// Splits `A/B` at its first slash; `second` is empty when there is none.
struct TwoParts {
    // Both parts are views into the text that was split and hold no copy, so they are good only as
    // long as that text.
    std::string_view first;
    // No slash and nothing after the slash differ: `10` leaves this unset and the caller takes its
    // default, while `10/` sets it to a view of length zero, which goes through the number check.
    std::optional<std::string_view> second;
};

TwoParts splitAtSlash(std::string_view text) {
    std::string_view::size_type slash = text.find('/');
    if (slash == std::string_view::npos) return {text, std::nullopt};
    // Later slashes stay in the second part: `10/50/3` gives `10` and `50/3`.
    return {text.substr(0, slash), text.substr(slash + 1)};
}

}  // namespace

std::optional<Fading> parseFading(std::string_view text) {
    // The suffix comes off before the split, or `10/random` would offer `random` as the depth.
    // That text leaves `10` and takes the default depth; `10/50/random` leaves `10/50`.
    constexpr std::string_view Random = "/random";
    bool random = text.size() >= Random.size() && text.substr(text.size() - Random.size()) == Random;
    if (random) text.remove_suffix(Random.size());
    TwoParts parts = splitAtSlash(text);
    std::optional<int> period = parseWholeNumber(parts.first, MinFadingSeconds, MaxFadingSeconds);
    if (!period) return std::nullopt;
    if (!parts.second) return Fading{*period, DefaultFadingDepthPercent, random};
    std::optional<int> depth = parseWholeNumber(*parts.second, MinFadingDepthPercent, MaxFadingDepthPercent);
    if (!depth) return std::nullopt;
    return Fading{*period, *depth, random};
}

std::optional<Qrm> parseQrm(std::string_view text) {
    TwoParts parts = splitAtSlash(text);
    std::optional<int> offset = parseSigned(parts.first, -MaxQrmOffsetHz, MaxQrmOffsetHz, true);
    // Offsets from -19 to 19 are refused on both sides of the tone, and with them 0, which in a
    // Qrm means no second station.
    if (!offset || (*offset > -MinQrmOffsetHz && *offset < MinQrmOffsetHz)) return std::nullopt;
    if (!parts.second) return Qrm{*offset, DefaultQrmDb};
    std::optional<int> level = parseSigned(*parts.second, MinQrmDb, MaxQrmDb, false);
    if (!level) return std::nullopt;
    return Qrm{*offset, *level};
}

bool qrmToneFits(int toneHz, const Qrm& qrm) {
    const int qrmTone = qrmToneHz(toneHz, qrm);
    // An offset of 0 passes whatever the tone is, since there is no second station to place.
    return qrm.offsetHz == 0 || (qrmTone >= MinToneHz && qrmTone <= MaxToneHz);
}

namespace {

// The fists by name: a paddle's even timing, an average straight key, a
// poor one, and the measured key log of a real straight-key operator.
struct NamedFist {
    std::string_view name;
    Fist fist;
};
// The values stand in the order of Fist's fields, so reordering those changes every entry.
// `average` has dahs of 3.30 dits, weight 53 %, jitter 10 %, gaps of 3.5 and 7.5 steps and a last
// element 10 % longer. Entries are taken without the range checks that the pairs go through.
constexpr NamedFist NamedFists[] = {
    {"paddle", Fist{300, 50, 3, 300, 700, 0}},
    {"average", Fist{330, 53, 10, 350, 750, 10}},
    {"poor", Fist{400, 58, 20, 450, 900, 20}},
    {"real", Fist{349, 50, 15, 470, 1000, 28}},
};

// A decimal with at most two decimals, in hundredths, from `low` to `high`.
std::optional<int> parseHundredths(std::string_view text, int low, int high) {
    const std::string_view::size_type point = text.find('.');
    std::string_view whole = text.substr(0, point);
    std::string_view fraction = point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
    // A point needs one or two digits after it: `3.` and `3.125` are both refused.
    if (point != std::string_view::npos && (fraction.empty() || fraction.size() > 2)) return std::nullopt;
    // This bound is loose and only keeps the product below small; the exact range is checked on
    // the hundredths. With `high` 500, `5.01` passes here as 5 and is refused later as 501.
    std::optional<int> units = parseWholeNumber(whole, 0, high / 100 + 1);
    if (!units) return std::nullopt;
    int hundredths = *units * 100;
    for (std::size_t at = 0; at < 2; ++at) {
        // A missing decimal counts as 0, so `3.5` gives 300 + 50 + 0 = 350 and `3.05` gives 305,
        // with no floating-point rounding.
        const char c = at < fraction.size() ? fraction[at] : '0';
        if (c < '0' || c > '9') return std::nullopt;
        hundredths += (c - '0') * (at == 0 ? 10 : 1);
    }
    if (hundredths < low || hundredths > high) return std::nullopt;
    return hundredths;
}

}  // namespace

// Takes one comma-separated part per turn, starting from Fist's default values, so keys left out
// keep the default or the named fist's value, and a repeated key keeps its last value. In
// `poor,jitter=5` only the jitter of `poor` changes.
std::optional<Fist> parseFist(std::string_view text) {
    Fist fist;
    bool first = true;
    for (;;) {
        const std::string_view::size_type comma = text.find(',');
        const std::string_view part = text.substr(0, comma);
        const std::string_view::size_type equals = part.find('=');
        if (equals == std::string_view::npos) {
            // A name replaces the whole fist, so it may only come first; later it would wipe out
            // the pairs before it. An empty part after a trailing comma ends here too.
            if (!first) return std::nullopt;
            bool named = false;
            for (const NamedFist& entry : NamedFists)
                if (entry.name == part) {
                    fist = entry.fist;
                    named = true;
                }
            if (!named) return std::nullopt;
        } else {
            const std::string_view key = part.substr(0, equals), value = part.substr(equals + 1);
            // Stays unset for an unknown key, so that is refused by the same test as a value out
            // of range.
            std::optional<int> number;
            if (key == "dah")
                number = parseHundredths(value, MinDahHundredths, MaxDahHundredths);
            else if (key == "weight")
                number = parseWholeNumber(value, MinWeightPercent, MaxWeightPercent);
            else if (key == "jitter")
                number = parseWholeNumber(value, 0, MaxFistJitterPercent);
            else if (key == "char")
                number = parseHundredths(value, MinCharacterGapHundredths, MaxCharacterGapHundredths);
            else if (key == "word")
                number = parseHundredths(value, MinCharacterGapHundredths, MaxWordGapHundredths);
            else if (key == "last")
                number = parseWholeNumber(value, 0, MaxLastPercent);
            if (!number) return std::nullopt;
            if (key == "dah") fist.dahHundredths = *number;
            if (key == "weight") fist.weightPercent = *number;
            if (key == "jitter") fist.jitterPercent = *number;
            if (key == "char") fist.characterGapHundredths = *number;
            if (key == "word") fist.wordGapHundredths = *number;
            if (key == "last") fist.lastPercent = *number;
        }
        first = false;
        if (comma == std::string_view::npos) break;
        text.remove_prefix(comma + 1);
    }
    // Checked after the last part because pairs come in any order and either gap may be a default.
    // `char=8` alone is refused, 800 against the default 700, while `char=8,word=9` passes.
    if (fist.wordGapHundredths <= fist.characterGapHundredths) return std::nullopt;
    return fist;
}

}  // namespace plor::record
