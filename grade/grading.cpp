// The grading: the solid copy and the alignment, taken separately, since the
// longest run copied right need not lie on the alignment of fewest errors.
#include "grade/grading.hpp"

namespace plor::grade {
namespace {

// The leading words of `text` made of V alone, in characters.
std::size_t leadingVWords(const SentText& text) {
    const std::string_view characters = text.characters();
    std::size_t warmUp = 0;
    while (warmUp < characters.size()) {
        std::size_t end = warmUp;
        while (end < characters.size() && characters[end] == 'V' && (end == warmUp || text.gapBefore(end) != Gap::Word))
            ++end;
        const bool wholeWord = end > warmUp && (end == characters.size() || text.gapBefore(end) == Gap::Word);
        if (!wholeWord) break;
        warmUp = end;
    }
    return warmUp;
}

}  // namespace

// A test of V words alone has no warm-up: it is all there is to grade.
std::size_t warmUpOf(const SentText& text) {
    const std::size_t warmUp = leadingVWords(text);
    return warmUp == text.size() ? 0 : warmUp;
}

Grading gradeCopy(const SentText& test, const SentText& copy, AlignmentProgress* progress) {
    Grading grading;
    grading.warmUp = warmUpOf(test);
    const std::string_view testCharacters = test.characters().substr(grading.warmUp);
    for (std::size_t at = 0; at < grading.warmUp; ++at)
        grading.warmUpSlots += sentWidth(static_cast<unsigned char>(test.characters()[at]));
    grading.copyWarmUp = grading.warmUp > 0 ? leadingVWords(copy) : 0;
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

}  // namespace plor::grade
