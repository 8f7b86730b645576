// The grading: the solid copy and the alignment, taken separately, since the
// longest run copied right need not lie on the alignment of fewest errors.
#include "grade/grading.hpp"

namespace plor {
namespace {

// The leading words of `text` made of V alone, in characters; all of them,
// as in a copy, or only while a character follows, as in a test.
std::size_t leadingVWords(const SentText& text, bool leaveOne) {
    const std::string_view characters = text.characters();
    std::size_t warmUp = 0;
    std::size_t at = 0;
    while (at < characters.size()) {
        std::size_t end = at;
        while (end < characters.size() && characters[end] == 'V' &&
               (end == at || text.gapBefore(end) != Gap::Word))
            ++end;
        const bool wholeWord = end > at && (end == characters.size() || text.gapBefore(end) == Gap::Word);
        if (!wholeWord) break;
        if (leaveOne && end == characters.size()) break;
        warmUp = at = end;
    }
    return warmUp;
}

}  // namespace

std::size_t warmUpOf(const SentText& text) { return leadingVWords(text, true); }

Grading gradeCopy(const SentText& test, const SentText& copy, AlignmentProgress* progress) {
    Grading grading;
    grading.warmUp = warmUpOf(test);
    const std::string_view testCharacters = test.characters().substr(grading.warmUp);
    for (std::size_t at = 0; at < grading.warmUp; ++at)
        grading.warmUpSlots += sentWidth(static_cast<unsigned char>(test.characters()[at]));
    grading.copyWarmUp = grading.warmUp > 0 ? leadingVWords(copy, false) : 0;
    const std::string_view copyCharacters = copy.characters().substr(grading.copyWarmUp);

    grading.solidCopy = findSolidCopy(testCharacters, copyCharacters);
    if (grading.solidCopy.length > 0) {
        grading.solidCopy.first += grading.warmUp;
        grading.solidCopy.firstSlot += grading.warmUpSlots;
    }
    FreeEndsAlignment aligned = alignCopyFreeEnds(testCharacters, copyCharacters, AlignmentLimits{}, progress);
    grading.edits = std::move(aligned.edits);
    grading.leftBefore = aligned.first;
    grading.copyEnd = grading.copyWarmUp + aligned.end;
    grading.errors = countErrors(grading.edits);
    grading.testSlots = test.slots() - grading.warmUpSlots;
    grading.testCharacters = static_cast<std::int64_t>(testCharacters.size());
    return grading;
}

}  // namespace plor
