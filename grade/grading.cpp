// The grading: the solid copy and the alignment, taken separately, since the
// longest run copied right need not lie on the alignment of fewest errors.
#include "grade/grading.hpp"

namespace plor {

Grading gradeCopy(std::string_view test, std::string_view copy, AlignmentProgress* progress) {
    Grading grading;
    grading.solidCopy = findSolidCopy(test, copy);
    grading.edits = alignCopy(test, copy, AlignmentLimits{}, progress);
    grading.errors = countErrors(grading.edits);
    for (char c : test) grading.testSlots += sentWidth(static_cast<unsigned char>(c));
    grading.testCharacters = static_cast<std::int64_t>(test.size());
    return grading;
}

}  // namespace plor
