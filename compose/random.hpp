// The composer's source of chance: splitmix64 (base/splitmix64.hpp), so that
// a seed gives the same stream of numbers with every compiler and standard
// library (the distributions of <random> and std::shuffle may differ
// between them). Every choice is made with whole numbers. A caller draws
// once a statement (or in one branch of a ?:): the operands of + and the
// arguments of a call are evaluated in an order each compiler chooses, and
// two draws among them would give different texts from g++ and clang++.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "base/splitmix64.hpp"

namespace plor::compose {

class Random {
public:
    explicit Random(std::uint64_t seed) : state_(seed) {}

    /// The next 64 bits of the stream.
    std::uint64_t next() { return splitMix64(state_); }

    /// A whole number from 0 to `count` - 1, each as likely: draws past the
    /// last whole multiple of `count` are thrown back, so none is favoured.
    std::size_t below(std::size_t count) {
        const std::uint64_t n = count;
        const std::uint64_t limit = UINT64_MAX - UINT64_MAX % n;
        std::uint64_t draw = next();
        while (draw >= limit) draw = next();
        return static_cast<std::size_t>(draw % n);
    }

    /// A whole number from `least` to `most`, both included.
    int between(int least, int most) {
        return least + static_cast<int>(below(static_cast<std::size_t>(most - least + 1)));
    }

    /// True `chances` times in `outOf`.
    bool chance(std::size_t chances, std::size_t outOf) { return below(outOf) < chances; }

    template <class T, std::size_t N>
    const T& pick(const std::array<T, N>& items) {
        return items[below(N)];
    }
    template <class T>
    const T& pick(const std::vector<T>& items) {
        return items[below(items.size())];
    }

    /// Fisher and Yates' shuffle.
    template <class T>
    void shuffle(std::vector<T>& items) {
        for (std::size_t last = items.size(); last > 1; --last) std::swap(items[last - 1], items[below(last)]);
    }

private:
    std::uint64_t state_;
};

}  // namespace plor::compose
