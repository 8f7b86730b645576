// The checks of the band conditions' option values.
#include "record/band_conditions.hpp"

#include "record/record_settings.hpp"

namespace plor {
namespace {

// A whole number from `low` to `high` with an optional leading `-` (and
// `+` when `plus` allows it); the magnitude goes through parseWholeNumber.
std::optional<int> parseSigned(std::string_view text, int low, int high, bool plus) {
    bool negative = !text.empty() && text[0] == '-';
    if (negative || (plus && !text.empty() && text[0] == '+')) text.remove_prefix(1);
    int most = negative ? -low : high;
    if (most < 0) return std::nullopt;
    std::optional<int> magnitude = parseWholeNumber(text, 0, most);
    if (!magnitude) return std::nullopt;
    int value = negative ? -*magnitude : *magnitude;
    if (value < low || value > high) return std::nullopt;
    return value;
}

// Splits `A/B` at its first slash; `second` is empty when there is none.
struct TwoParts {
    std::string_view first;
    std::optional<std::string_view> second;
};

TwoParts splitAtSlash(std::string_view text) {
    std::string_view::size_type slash = text.find('/');
    if (slash == std::string_view::npos) return {text, std::nullopt};
    return {text.substr(0, slash), text.substr(slash + 1)};
}

}  // namespace

std::optional<int> parseNoiseDb(std::string_view text) {
    return parseSigned(text, MinNoiseDb, MaxNoiseDb, false);
}

std::optional<std::uint32_t> parseSeed(std::string_view text) {
    if (text.empty()) return std::nullopt;
    std::uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
        if (value > MaxSeed) return std::nullopt;  // before it can overflow
    }
    return static_cast<std::uint32_t>(value);
}

std::optional<Fading> parseFading(std::string_view text) {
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
    if (!offset || (*offset > -MinQrmOffsetHz && *offset < MinQrmOffsetHz)) return std::nullopt;
    if (!parts.second) return Qrm{*offset, DefaultQrmDb};
    std::optional<int> level = parseSigned(*parts.second, MinQrmDb, MaxQrmDb, false);
    if (!level) return std::nullopt;
    return Qrm{*offset, *level};
}

bool qrmToneFits(int toneHz, const Qrm& qrm) {
    const int qrmTone = qrmToneHz(toneHz, qrm);
    return qrm.offsetHz == 0 || (qrmTone >= MinToneHz && qrmTone <= MaxToneHz);
}

std::optional<int> parseJitterPercent(std::string_view text) {
    return parseWholeNumber(text, MinJitterPercent, MaxJitterPercent);
}

std::optional<int> parseWordSpaceUnits(std::string_view text) {
    return parseWholeNumber(text, MinWordSpaceUnits, MaxWordSpaceUnits);
}

}  // namespace plor
