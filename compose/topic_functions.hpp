// The topics' functions, each one sentence of a station (topics.cpp holds
// the profile's and the table, news_topics.cpp the news told later), and
// the small helpers both files use. Only those two files include it.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "compose/topics.hpp"
#include "compose/word_lists.hpp"

namespace plor::compose::topic {

inline std::string number(int value) { return std::to_string(value); }

template <std::size_t N>
std::string pickOf(Random& random, const std::array<std::string_view, N>& items) {
    return std::string(items[random.below(N)]);
}

inline std::string article(std::string_view word) {
    const char first = word.empty() ? 'X' : word[0];
    const bool vowel = first == 'A' || first == 'E' || first == 'I' || first == 'O' || first == 'U';
    return vowel ? "AN " : "A ";
}

inline std::string band(Random& random) { return pickOf(random, Bands) + " M"; }

// The news, once each or as often as the QSO lasts (news_topics.cpp).
bool tellTime(Telling& t);
bool tellAge(Telling& t);
bool tellLicensed(Telling& t);
bool tellTrade(Telling& t);
bool tellKey(Telling& t);
bool tellClub(Telling& t);
bool tellEmail(Telling& t);
bool tellRelative(Telling& t);
bool tellCondx(Telling& t);
bool tellForecast(Telling& t);
bool tellStory(Telling& t);
bool tellActivity(Telling& t);
bool tellSked(Telling& t);
bool tellSpot(Telling& t);

}  // namespace plor::compose::topic
