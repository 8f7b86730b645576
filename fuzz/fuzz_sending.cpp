// libFuzzer target: the sending test's grading of a keyed copy made from any
// bytes. The input is a test text and a list of faults keyed into it: an
// element changed, added or left out, a character split, two run together,
// one left out or added, a word gap added or left out, an error sign. The
// grading must find no more errors than faults were keyed (the keying as
// planted is a reading with that many), put them in the test's order at
// slots of the test, and never crash. Any difference aborts, so the fuzzer
// reports it as a crash.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "grade/sending_grading.hpp"
#include "support/keyed_fixture.hpp"

using namespace plor;
using namespace plor::grade;

namespace {

// Characters of one to six elements, a two-slot one, and word gaps.
constexpr std::string_view Characters = "ETAIMNSO5, ";

// The longest test, so that each run stays quick.
constexpr std::size_t MaxCharacters = 200;

[[noreturn]] void fail(const char* what, const std::string& test, const std::string& keyed) {
    std::fprintf(stderr, "%s\ntest: %s\nkeyed: %s\n", what, test.c_str(), keyed.c_str());
    std::abort();
}

bool isErrorSignCode(const std::string& code) { return code.size() >= 8 && code.find('-') == std::string::npos; }

// Keys fault `kind` at character `at` of `keyed`, choosing within it by
// `choice`; false when it cannot stand there.
bool keyOneFault(std::vector<test::KeyedToken>& keyed, std::vector<bool>& touched, std::uint8_t kind, std::size_t at,
                 std::uint8_t choice) {
    if (keyed.empty()) {
        if (kind % 9 != 6) return false;
        keyed.push_back({"-", false});
        touched.push_back(true);
        return true;
    }
    at %= keyed.size();
    // Faults stand apart: each on characters no fault has touched yet.
    if (touched[at]) return false;
    const bool nextFree = at + 1 < keyed.size() && !touched[at + 1];
    touched[at] = true;
    std::string& code = keyed[at].code;
    const std::size_t element = choice % code.size();
    const auto offset = static_cast<std::ptrdiff_t>(at);
    switch (kind % 9) {
        case 0: code[element] = code[element] == '.' ? '-' : '.'; return true;
        case 1: code.insert(element, 1, choice & 0x80 ? '-' : '.'); return true;
        case 2:
            if (code.size() < 2) return false;
            code.erase(element, 1);
            return true;
        case 3: {
            if (code.size() < 2) return false;
            const std::size_t cut = 1 + choice % (code.size() - 1);
            const test::KeyedToken rest{code.substr(cut), false};
            code.resize(cut);
            keyed.insert(keyed.begin() + offset + 1, rest);
            touched.insert(touched.begin() + offset + 1, true);
            return true;
        }
        case 4:
            if (!nextFree) return false;
            code += keyed[at + 1].code;
            keyed.erase(keyed.begin() + offset + 1);
            touched.erase(touched.begin() + offset + 1);
            return true;
        case 5:
            if (at + 1 < keyed.size() && keyed[at].wordBefore) keyed[at + 1].wordBefore = true;
            keyed.erase(keyed.begin() + offset);
            touched.erase(touched.begin() + offset);
            // The characters on either side now stand together; a fault on
            // them would read as one across the gap the missed one left.
            if (at > 0) touched[at - 1] = true;
            if (at < touched.size()) touched[at] = true;
            return true;
        case 6:
            keyed.insert(keyed.begin() + offset, test::KeyedToken{choice & 1 ? "-." : "..", false});
            touched.insert(touched.begin() + offset, true);
            return true;
        case 7:
            if (at == 0) return false;
            keyed[at].wordBefore = !keyed[at].wordBefore;
            return true;
        default:
            // An error sign and the word it interrupted sent again: no fault.
            keyed.insert(keyed.begin() + offset + 1, test::KeyedToken{"........", false});
            {
                std::size_t from = at;
                while (from > 0 && !keyed[from].wordBefore) --from;
                std::vector<test::KeyedToken> again(keyed.begin() + static_cast<std::ptrdiff_t>(from),
                                                    keyed.begin() + offset + 1);
                again.front().wordBefore = false;
                keyed.insert(keyed.begin() + offset + 2, again.begin(), again.end());
                touched.insert(touched.begin() + offset + 1, again.size() + 1, true);
                for (std::size_t word = from; word <= at; ++word) touched[word] = true;
            }
            return false;
    }
}

// A fault that would make an error sign of a character is not keyed: the
// sign would take back a word, which is a correction, not a fault.
bool keyFault(std::vector<test::KeyedToken>& keyed, std::vector<bool>& touched, std::uint8_t kind, std::size_t at,
              std::uint8_t choice) {
    const std::vector<test::KeyedToken> before = keyed;
    const std::vector<bool> touchedBefore = touched;
    const bool keyedOne = keyOneFault(keyed, touched, kind, at, choice);
    if (kind % 9 == 8) return false;
    std::size_t signs = 0;
    for (const test::KeyedToken& token : keyed) signs += isErrorSignCode(token.code) ? 1 : 0;
    std::size_t signsBefore = 0;
    for (const test::KeyedToken& token : before) signsBefore += isErrorSignCode(token.code) ? 1 : 0;
    if (signs != signsBefore) {
        keyed = before;
        touched = touchedBefore;
        return false;
    }
    return keyedOne;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    // The first byte tells how many of the following bytes make the test;
    // the rest are faults of three bytes each: kind, character, choice.
    const std::size_t testSize = std::min<std::size_t>(std::min<std::size_t>(data[0], size - 1), MaxCharacters);
    std::string text;
    for (std::size_t at = 0; at < testSize; ++at) text += Characters[data[1 + at] % Characters.size()];
    const SentText test = test::sentTextOf(text);
    std::vector<test::KeyedToken> keyed = test::tokensOf(text);
    std::vector<bool> touched(keyed.size(), false);
    std::int64_t faults = 0;
    for (std::size_t at = 1 + testSize; at + 3 <= size && faults < 40; at += 3)
        if (keyFault(keyed, touched, data[at], data[at + 1], data[at + 2])) ++faults;

    const std::string codes = test::codesOf(keyed);
    const auto grading = gradeSending(test, test::keyedCopyOf(keyed));
    if (!grading) fail("not graded", text, codes);
    if (grading->uncorrected() > faults) fail("more errors than faults keyed", text, codes);
    SlotCount last = 0;
    for (const SentError& error : grading->errors) {
        if (error.slot < last || error.slot > test.slots()) fail("an error out of order or place", text, codes);
        last = error.slot;
        if (error.kind == SentErrorKind::Wrong && error.faults.empty())
            fail("a wrong character without a fault", text, codes);
    }
    return 0;
}
