// The grading: the solid copy and the alignment, taken separately, since the
// longest run copied right need not lie on the alignment of fewest errors.
#include "grade/grading.hpp"

namespace plor {

Grading gradeCopy(std::string_view test, std::string_view copy) {
    Grading grading;
    grading.solidCopy = findSolidCopy(test, copy);
    grading.edits = alignCopy(test, copy);
    grading.errors = countErrors(grading.edits);
    for (char c : test) grading.testSlots += sentWidth(static_cast<unsigned char>(c));
    return grading;
}

}  // namespace plor
