// The grading: the solid copy and the alignment, taken separately, since the
// longest run copied right need not lie on the alignment of fewest errors.
#include "grade/grading.hpp"

namespace plor {

Grading gradeCopy(const SentText& test, const SentText& copy, AlignmentProgress* progress) {
    Grading grading;
    grading.solidCopy = findSolidCopy(test.characters(), copy.characters());
    grading.edits = alignCopy(test.characters(), copy.characters(), AlignmentLimits{}, progress);
    grading.errors = countErrors(grading.edits);
    grading.testSlots = test.slots();
    grading.testCharacters = static_cast<std::int64_t>(test.size());
    return grading;
}

}  // namespace plor
