// The parts' sharing out and the exceptions they throw, for every system.
#include "text/parts.hpp"

#include <algorithm>
#include <atomic>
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

void takeParts(void* context) noexcept {
    Sharing& sharing = *static_cast<Sharing*>(context);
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

}  // namespace

std::size_t partsAtOnce() {
    static const std::size_t cores = std::clamp<std::size_t>(detail::usableCores(), 1, MostPartsAtOnce);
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
    if (threads <= 1) takeParts(&sharing);
    else detail::runOnThreads(threads, takeParts, &sharing);
    for (const std::exception_ptr& failure : sharing.failures)
        if (failure) std::rethrow_exception(failure);
}

}  // namespace plor
