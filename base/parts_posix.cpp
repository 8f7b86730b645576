// The threads and the lock of runParts on POSIX systems: pthreads, which
// glibc holds in the C library itself, so that plor still needs nothing
// else at start.
#include <pthread.h>
#include <sched.h>
#include <unistd.h>

#include "base/parts.hpp"

namespace plor::detail {
namespace {

struct Start {
    void (*work)(void*) noexcept;
    void* context;
};

extern "C" void* startWork(void* start) {
    const Start s = *static_cast<const Start*>(start);
    delete static_cast<const Start*>(start);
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
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0)
        return static_cast<std::size_t>(CPU_COUNT(&set));
#endif
    const long online = sysconf(_SC_NPROCESSORS_ONLN);
    return online > 0 ? static_cast<std::size_t>(online) : 1;
}

struct Gate::State {
    pthread_mutex_t mutex = PTHREAD_MUTEX_INITIALIZER;
    pthread_cond_t changed = PTHREAD_COND_INITIALIZER;
};

Gate::Gate() : state_(new State) {}
Gate::~Gate() {
    pthread_cond_destroy(&state_->changed);
    pthread_mutex_destroy(&state_->mutex);
    delete state_;
}
void Gate::lock() { pthread_mutex_lock(&state_->mutex); }
void Gate::unlock() { pthread_mutex_unlock(&state_->mutex); }
void Gate::wait() { pthread_cond_wait(&state_->changed, &state_->mutex); }
void Gate::notifyAll() { pthread_cond_broadcast(&state_->changed); }

bool startThread(void (*work)(void*) noexcept, void* context) {
    auto* start = new Start{work, context};
    pthread_t thread;
    if (pthread_create(&thread, nullptr, startWork, start) != 0) {
        delete start;
        return false;
    }
    pthread_detach(thread);
    return true;
}

}  // namespace plor::detail
