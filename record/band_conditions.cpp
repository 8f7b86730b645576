// The checks of the band conditions' option values.
#include "record/band_conditions.hpp"

#include "record/record_settings.hpp"
#include "text/whole_number.hpp"

namespace plor {
namespace {

// A whole number from `low` to `high` with an optional leading `-`, and
// `+` when `plus` allows it.
std::optional<int> parseSigned(std::string_view text, int low, int high, bool plus) {
    // After a `+` only the digits of a number above zero may come.
    if (plus && !text.empty() && text[0] == '+') return parseWholeNumber(text.substr(1), 0, high);
    return parseWholeNumber(text, low, high);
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

}  // namespace plor
