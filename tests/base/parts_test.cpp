// The running of independent parts at once: every part runs exactly once
// whatever the limit, one at a time runs them in order on the calling
// thread, parts do run at the same time where there are cores, calls made
// while the kept threads serve another still run every part, and the
// exception of a part is carried back to the caller, the first by index
// when several throw, after every part has run.
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "base/parts.hpp"

namespace plor {
namespace {

// Restores the limit the other tests expect, whatever a test set.
struct Limit {
    explicit Limit(std::size_t most) { limitPartsAtOnce(most); }
    ~Limit() { limitPartsAtOnce(0); }
};

TEST(Parts, EveryPartRunsExactlyOnceWhateverTheLimit) {
    const std::size_t limits[] = {1, 2, 3, 16, 0};
    const std::size_t counts[] = {0, 1, 2, 5, 17, 1000};
    for (std::size_t most : limits)
        for (std::size_t count : counts) {
            const Limit limit(most);
            std::vector<std::atomic<int>> runs(count);
            runParts(count, [&](std::size_t index) { runs[index].fetch_add(1); });
            for (std::size_t i = 0; i < count; ++i)
                EXPECT_EQ(runs[i].load(), 1) << "part " << i << " of " << count << ", at most " << most;
        }
}

TEST(Parts, OneAtATimeRunsInOrderOnTheCallingThread) {
    const Limit limit(1);
    EXPECT_EQ(partsAtOnce(), 1U);
    std::vector<std::size_t> order;
    const std::thread::id caller = std::this_thread::get_id();
    bool elsewhere = false;
    runParts(6, [&](std::size_t index) {
        order.push_back(index);
        elsewhere = elsewhere || std::this_thread::get_id() != caller;
    });
    EXPECT_EQ(order, (std::vector<std::size_t>{0, 1, 2, 3, 4, 5}));
    EXPECT_FALSE(elsewhere);
}

TEST(Parts, TheCoresFoundAreBounded) {
    EXPECT_GE(partsAtOnce(), 1U);
    EXPECT_LE(partsAtOnce(), MaxPartsAtOnce);
    const Limit limit(3);
    EXPECT_LE(partsAtOnce(), 3U);
}

// Two parts that each wait for the other can finish only if they run at
// the same time. The wait is bounded so that a fault fails the test rather
// than hanging it; it is not a measure of time.
TEST(Parts, PartsRunAtTheSameTime) {
    if (partsAtOnce() < 2) GTEST_SKIP() << "this process may use one core only";
    std::atomic<int> arrived{0};
    std::atomic<int> met{0};
    runParts(2, [&](std::size_t) {
        arrived.fetch_add(1);
        for (long spin = 0; spin < 2000000000L && arrived.load() < 2; ++spin) std::this_thread::yield();
        if (arrived.load() == 2) met.fetch_add(1);
    });
    EXPECT_EQ(met.load(), 2);
}

// The kept threads serve one call at a time: a call from within a part, or
// from another thread while they serve one, runs its parts on its own
// thread, and every part of every call still runs once.
TEST(Parts, CallsWhileTheThreadsServeAnotherRunTheirOwnParts) {
    std::vector<std::atomic<int>> inner(8 * 50);
    runParts(8, [&](std::size_t outer) {
        runParts(50, [&](std::size_t index) { inner[outer * 50 + index].fetch_add(1); });
    });
    for (std::size_t i = 0; i < inner.size(); ++i) EXPECT_EQ(inner[i].load(), 1) << "inner part " << i;

    std::vector<std::atomic<int>> runs(4 * 2000);
    std::vector<std::thread> callers;
    for (std::size_t caller = 0; caller < 4; ++caller)
        callers.emplace_back([&runs, caller] {
            for (std::size_t call = 0; call < 20; ++call)
                runParts(100, [&](std::size_t index) { runs[caller * 2000 + call * 100 + index].fetch_add(1); });
        });
    for (std::thread& caller : callers) caller.join();
    for (std::size_t i = 0; i < runs.size(); ++i) EXPECT_EQ(runs[i].load(), 1) << "part " << i;
}

TEST(Parts, TheFirstPartThatThrowsIsCarriedBackAfterAllHaveRun) {
    const std::size_t limits[] = {1, 4, 0};
    for (std::size_t most : limits) {
        const Limit limit(most);
        std::vector<std::atomic<int>> runs(40);
        try {
            runParts(runs.size(), [&](std::size_t index) {
                runs[index].fetch_add(1);
                if (index == 29) throw std::invalid_argument("the thirtieth");
                if (index == 7) throw std::runtime_error("the eighth");
            });
            ADD_FAILURE() << "no exception carried back, at most " << most;
        } catch (const std::runtime_error& error) {
            EXPECT_EQ(std::string(error.what()), "the eighth");
        }
        for (std::size_t i = 0; i < runs.size(); ++i) EXPECT_EQ(runs[i].load(), 1) << "part " << i;
    }
}

}  // namespace
}  // namespace plor
