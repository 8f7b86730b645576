// The listing's kernels that this processor can run: a test that loops over
// them runs a vector kernel only where it really runs, instead of the
// portable kernel again under another kernel's name.
#pragma once

#include <vector>

#include "exam/slot_kernel.hpp"

namespace plor::test {

inline std::vector<SlotKernel> kernelsHere() {
    std::vector<SlotKernel> kernels;
    for (SlotKernel kernel : {SlotKernel::Portable, SlotKernel::Vector, SlotKernel::Wide})
        if (slotKernelAvailable(kernel)) kernels.push_back(kernel);
    return kernels;
}

inline const char* kernelName(SlotKernel kernel) {
    switch (kernel) {
    case SlotKernel::Portable:
        return "portable";
    case SlotKernel::Vector:
        return "vector";
    case SlotKernel::Wide:
        return "wide";
    }
    return "?";
}

}  // namespace plor::test
