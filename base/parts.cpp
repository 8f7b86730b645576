// The parts' sharing out, the threads that wait for them, and the
// exceptions the parts throw, for every system.
#include "base/parts.hpp"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <exception>
#include <vector>

namespace plor {
namespace {

std::atomic<std::size_t> limit{0};

// What the threads of one runParts share: the next part not yet taken, and
// each part's exception, kept until all are done.
struct Sharing {
    const std::function<void(std::size_t)>* part = nullptr;
    std::size_t count = 0;
    std::atomic<std::size_t> next{0};
    std::vector<std::exception_ptr> failures;
};

void takeParts(Sharing& sharing) noexcept {
    for (;;) {
        const std::size_t index = sharing.next.fetch_add(1, std::memory_order_relaxed);
        if (index >= sharing.count) return;
        try {
            (*sharing.part)(index);
        } catch (...) {
            sharing.failures[index] = std::current_exception();
        }
    }
}

// The threads kept for the parts, and the one call they serve at a time.
// A call publishes its sharing and wakes them; a thread joins it while it
// is open and fewer have joined than it asked for; the call, its own parts
// taken, closes it to late joiners and waits for those that joined. The
// pool is never destroyed: its threads wait in it until the process ends.
struct Pool {
    detail::Gate gate;
    bool busy = false;  // a call is being served
    std::size_t threads = 0;
    std::uint64_t call = 0;  // the number of the call served last
    Sharing* open = nullptr;
    std::size_t wanted = 0, joined = 0, working = 0;
};

Pool& pool() {
    static Pool* const kept = new Pool;
    return *kept;
}

void serve(void* context) noexcept {
    Pool& p = *static_cast<Pool*>(context);
    p.gate.lock();
    // A thread is started by a call that holds the lock until it has
    // opened itself, so the call before it is the last this one has seen.
    std::uint64_t seen = p.call - 1;
    for (;;) {
        while (p.call == seen) p.gate.wait();
        seen = p.call;
        if (p.open == nullptr || p.joined >= p.wanted) continue;
        Sharing& sharing = *p.open;
        ++p.joined;
        ++p.working;
        p.gate.unlock();
        takeParts(sharing);
        p.gate.lock();
        if (--p.working == 0) p.gate.notifyAll();
    }
}

// Runs the sharing's parts on `threads` threads, the caller one of them;
// false, having run nothing, when the pool is serving another call (a call
// from within a part, or from another thread), which then runs its parts
// alone.
bool runOnPool(Sharing& sharing, std::size_t threads) {
    Pool& p = pool();
    p.gate.lock();
    if (p.busy) {
        p.gate.unlock();
        return false;
    }
    p.busy = true;
    while (p.threads + 1 < threads && detail::startThread(serve, &p)) ++p.threads;
    p.open = &sharing;
    p.wanted = std::min(threads - 1, p.threads);
    p.joined = 0;
    ++p.call;
    p.gate.notifyAll();
    p.gate.unlock();
    takeParts(sharing);
    p.gate.lock();
    p.open = nullptr;
    while (p.working > 0) p.gate.wait();
    p.busy = false;
    p.gate.unlock();
    return true;
}

}  // namespace

std::size_t partsAtOnce() {
    static const std::size_t cores = std::clamp<std::size_t>(detail::usableCores(), 1, MaxPartsAtOnce);
    const std::size_t most = limit.load(std::memory_order_relaxed);
    return most == 0 ? cores : std::min(cores, most);
}

void limitPartsAtOnce(std::size_t most) { limit.store(most, std::memory_order_relaxed); }

void runParts(std::size_t count, const std::function<void(std::size_t)>& part) {
    if (count == 0) return;
    Sharing sharing;
    sharing.part = &part;
    sharing.count = count;
    sharing.failures.resize(count);
    const std::size_t threads = std::min(count, partsAtOnce());
    if (threads <= 1 || !runOnPool(sharing, threads)) takeParts(sharing);
    for (const std::exception_ptr& failure : sharing.failures)
        if (failure) std::rethrow_exception(failure);
}

}  // namespace plor
