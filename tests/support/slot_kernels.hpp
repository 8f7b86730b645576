// The listing's kernels that this processor can run: a test that loops over
// them runs the vector kernel only where it really runs, instead of the
// portable kernel twice under the vector kernel's name.
#pragma once

#include <vector>

#include "exam/slot_kernel.hpp"

namespace plor::test {

inline std::vector<SlotKernel> kernelsHere() {
    if (vectorKernelAvailable()) return {SlotKernel::Portable, SlotKernel::Vector};
    return {SlotKernel::Portable};
}

}  // namespace plor::test
