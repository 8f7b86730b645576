// Seeded test texts and copies made from them with chosen errors, the way a
// candidate makes them: characters copied as others, missed, added, two
// swapped. Small alphabets give many repeats, and so many tied alignments.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <string_view>

#include "text/alphabet.hpp"

namespace plor::test {

struct ErrorRates {
    double wrong = 0;
    double missed = 0;
    double extra = 0;
    double swapped = 0;
};

class PairMaker {
public:
    explicit PairMaker(std::uint32_t seed) : random_(seed) {}

    std::string text(std::size_t size, std::string_view alphabet) {
        std::string out;
        for (std::size_t at = 0; at < size; ++at) out += pick(alphabet);
        return out;
    }

    std::string copyOf(std::string_view test, const ErrorRates& rates, std::string_view alphabet) {
        std::string copy;
        for (std::size_t at = 0; at < test.size(); ++at) {
            if (chance(rates.extra)) copy += pick(alphabet);
            if (chance(rates.missed)) continue;
            if (at + 1 < test.size() && chance(rates.swapped)) {
                copy += test[at + 1];
                copy += test[at];
                ++at;
                continue;
            }
            copy += chance(rates.wrong) ? pick(alphabet) : test[at];
        }
        if (chance(rates.extra)) copy += pick(alphabet);
        return copy;
    }

    std::size_t size(std::size_t most) { return std::uniform_int_distribution<std::size_t>(0, most)(random_); }

    bool chance(double p) { return std::uniform_real_distribution<double>(0, 1)(random_) < p; }

private:
    char pick(std::string_view alphabet) {
        return alphabet[std::uniform_int_distribution<std::size_t>(0, alphabet.size() - 1)(random_)];
    }

    std::mt19937 random_;
};

inline constexpr std::string_view FewCharacters = "AB5";
inline constexpr std::string_view SomeCharacters = "ETAON1.,";

}  // namespace plor::test
