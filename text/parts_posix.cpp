// The threads of runParts on POSIX systems: pthreads, which glibc holds in
// the C library itself, so that plor still needs nothing else at start.
#include <pthread.h>
#include <sched.h>
#include <unistd.h>

#include <vector>

#include "text/parts.hpp"

namespace plor::detail {
namespace {

struct Start {
    void (*work)(void*) noexcept;
    void* context;
};

extern "C" void* startWork(void* start) {
    const Start& s = *static_cast<const Start*>(start);
    s.work(s.context);
    return nullptr;
}

}  // namespace

std::size_t usableCores() {
#ifdef CPU_COUNT
    // The cores this process may run on, which taskset and containers
    // narrow; the machine's own count only where the system cannot tell.
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) return static_cast<std::size_t>(CPU_COUNT(&set));
#endif
    const long online = sysconf(_SC_NPROCESSORS_ONLN);
    return online > 0 ? static_cast<std::size_t>(online) : 1;
}

void runOnThreads(std::size_t threads, void (*work)(void*) noexcept, void* context) {
    Start start{work, context};
    std::vector<pthread_t> started;
    started.reserve(threads);
    for (std::size_t i = 1; i < threads; ++i) {
        pthread_t thread;
        if (pthread_create(&thread, nullptr, startWork, &start) == 0) started.push_back(thread);
    }
    work(context);
    for (pthread_t thread : started) pthread_join(thread, nullptr);
}

}  // namespace plor::detail
