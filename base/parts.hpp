// Independent parts of one piece of work run at once, on the cores this
// process may use. The work is always split by the caller into parts by a
// fixed rule of its data, never by how many threads there are, so that what
// comes out is the same whether the parts run one at a time or all at once;
// only the wall time depends on the cores.
//
// The threads are started once, when parts first run at once, and wait for
// the next parts between calls: starting fifteen threads costs about a
// millisecond, and the decoder runs parts some sixty times. One file a
// system gives the threads and their lock: parts_posix.cpp (pthreads,
// which the C library holds) and parts_windows.cpp (CreateThread and a
// slim reader/writer lock), chosen by CMake.
#pragma once

#include <cstddef>
#include <functional>

namespace plor {

/// The most threads runParts starts, however many cores there are: the
/// decoder's steps read memory more than they compute, and more threads
/// than this only wait on the memory.
inline constexpr std::size_t MaxPartsAtOnce = 16;

/// How many parts run at once: the cores this process may use, at most
/// MaxPartsAtOnce, and at most the limit set by limitPartsAtOnce.
std::size_t partsAtOnce();

/// Sets the most parts run at once from now on (1: one at a time, on the
/// calling thread; 0: as many as partsAtOnce finds). For the tests, which
/// hold that the results do not depend on it.
void limitPartsAtOnce(std::size_t most);

/// Calls part(0), ..., part(count - 1), each once, some of them at the same
/// time, and returns when all have returned. A part that throws does not
/// stop the others; when all are done, the exception of the first part (by
/// index) that threw is thrown again here.
void runParts(std::size_t count, const std::function<void(std::size_t)>& part);

/// The number of parts of `size` items cut into parts of `partSize`.
constexpr std::size_t partsOf(std::size_t size, std::size_t partSize) { return (size + partSize - 1) / partSize; }

namespace detail {

/// The cores this process may use (at least 1).
std::size_t usableCores();

/// A mutex and a condition variable of the system, which the threads that
/// runParts keeps share.
class Gate {
public:
    Gate();
    ~Gate();
    Gate(const Gate&) = delete;
    Gate& operator=(const Gate&) = delete;

    void lock();
    void unlock();
    /// Unlocks, waits for a notice, and locks again (woken for no reason
    /// now and then, as every system's condition variables are).
    void wait();
    void notifyAll();

private:
    struct State;
    State* state_;
};

/// Starts a thread that runs work(context) and is never joined; false when
/// the system refuses one.
bool startThread(void (*work)(void*) noexcept, void* context);

}  // namespace detail
}  // namespace plor
