// The listing's kernels that this processor can run: a test that loops over
// them runs a vector kernel only where it really runs, instead of the
// portable kernel again under another kernel's name.
#pragma once

#include <vector>

#include "exam/slot_kernel.hpp"

namespace plor::test {

inline std::vector<exam::SlotKernel> kernelsHere() {
    std::vector<exam::SlotKernel> kernels;
    for (exam::SlotKernel kernel : {exam::SlotKernel::Portable, exam::SlotKernel::Vector, exam::SlotKernel::Wide})
        if (exam::slotKernelAvailable(kernel)) kernels.push_back(kernel);
    return kernels;
}

inline const char* kernelName(exam::SlotKernel kernel) {
    switch (kernel) {
        case exam::SlotKernel::Portable: return "portable";
        case exam::SlotKernel::Vector: return "vector";
        case exam::SlotKernel::Wide: return "wide";
    }
    return "?";
}

}  // namespace plor::test
