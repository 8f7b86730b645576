// The threads and the lock of runParts on Windows: CreateThread and a slim
// reader/writer lock with a condition variable. (The cross toolchain's C++
// library has no std::thread.)
#include <windows.h>

#include "base/parts.hpp"

namespace plor::detail {
namespace {

struct Start {
    void (*work)(void*) noexcept;
    void* context;
};

DWORD WINAPI startWork(LPVOID start) {
    const Start s = *static_cast<const Start*>(start);
    delete static_cast<const Start*>(start);
    s.work(s.context);
    return 0;
}

}  // namespace

std::size_t usableCores() {
    const DWORD cores = GetActiveProcessorCount(ALL_PROCESSOR_GROUPS);
    return cores > 0 ? static_cast<std::size_t>(cores) : 1;
}

struct Gate::State {
    SRWLOCK lock = SRWLOCK_INIT;
    CONDITION_VARIABLE changed = CONDITION_VARIABLE_INIT;
};

Gate::Gate() : state_(new State) {}
Gate::~Gate() { delete state_; }
void Gate::lock() { AcquireSRWLockExclusive(&state_->lock); }
void Gate::unlock() { ReleaseSRWLockExclusive(&state_->lock); }
void Gate::wait() { SleepConditionVariableSRW(&state_->changed, &state_->lock, INFINITE, 0); }
void Gate::notifyAll() { WakeAllConditionVariable(&state_->changed); }

bool startThread(void (*work)(void*) noexcept, void* context) {
    auto* start = new Start{work, context};
    HANDLE thread = CreateThread(nullptr, 0, startWork, start, 0, nullptr);
    if (thread == nullptr) {
        delete start;
        return false;
    }
    CloseHandle(thread);
    return true;
}

}  // namespace plor::detail
