// The threads of runParts on Windows: CreateThread, waited for all at once.
// (The cross toolchain's C++ library has no std::thread.)
#include <windows.h>

#include <vector>

#include "text/parts.hpp"

namespace plor::detail {
namespace {

struct Start {
    void (*work)(void*) noexcept;
    void* context;
};

DWORD WINAPI startWork(LPVOID start) {
    const Start& s = *static_cast<const Start*>(start);
    s.work(s.context);
    return 0;
}

}  // namespace

std::size_t usableCores() {
    const DWORD cores = GetActiveProcessorCount(ALL_PROCESSOR_GROUPS);
    return cores > 0 ? static_cast<std::size_t>(cores) : 1;
}

void runOnThreads(std::size_t threads, void (*work)(void*) noexcept, void* context) {
    Start start{work, context};
    std::vector<HANDLE> started;
    started.reserve(threads);
    // WaitForMultipleObjects waits for at most MAXIMUM_WAIT_OBJECTS handles,
    // far more than MostPartsAtOnce.
    for (std::size_t i = 1; i < threads && started.size() < MAXIMUM_WAIT_OBJECTS; ++i) {
        HANDLE thread = CreateThread(nullptr, 0, startWork, &start, 0, nullptr);
        if (thread != nullptr) started.push_back(thread);
    }
    work(context);
    if (!started.empty()) WaitForMultipleObjects(static_cast<DWORD>(started.size()), started.data(), TRUE, INFINITE);
    for (HANDLE thread : started) CloseHandle(thread);
}

}  // namespace plor::detail
