// The solid copy, found with a suffix automaton of the copy.
//
// The automaton recognises every run of the copy. The test is fed through it
// one character at a time, keeping the longest run of the test ending at the
// current character that the copy also holds (following suffix links when
// the next character does not continue it). Every run the two texts share
// is a tail of one of these, and slots only grow with length, so the longest
// by slots is among them. Their starts never move back as the test goes on,
// so the first of equal length is the earliest in the test.
//
// Each state keeps its transitions in one block, sorted by character, and a
// mask with a bit for each character it has: the transition of a character
// is found by counting the bits below that character's bit. A table of all
// 43 characters would cost more than 300 bytes per state on a long copy,
// where most states have one or two transitions; a list would be walked
// through up to 43 links at the states near the root, which are the ones
// used most. Blocks hold 1, 2, 4, ... transitions and go back to a free
// list of their size when a state outgrows them.
#include "grade/solid_copy.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "text/sent_text.hpp"

namespace plor::grade {
namespace {

constexpr std::int32_t None = -1;

constexpr int countBits(std::uint64_t bits) {
    bits -= bits >> 1 & 0x5555555555555555u;
    bits = (bits & 0x3333333333333333u) + (bits >> 2 & 0x3333333333333333u);
    bits = (bits + (bits >> 4)) & 0x0F0F0F0F0F0F0F0Fu;
    return static_cast<int>((bits * 0x0101010101010101u) >> 56);
}

// The size class of a block for `count` transitions: room for 2^class.
constexpr int blockClass(int count) {
    int size = 0;
    while ((1 << size) < count) ++size;
    return size;
}

constexpr int BlockClasses = 7;  // up to 64 transitions, more than the 43 characters
static_assert(SentAlphabetSize <= (1 << (BlockClasses - 1)));

class CopyAutomaton {
public:
    explicit CopyAutomaton(std::string_view copy) {
        states_.reserve(2 * copy.size() + 1);
        // A copy's automaton has about 2.5 transitions a character, in blocks
        // of 1, 2, 4 ...; a copy of random characters has more than 3. Room
        // for 6 keeps the block store from ever growing by copying, which
        // for a moment held it twice; room never written is never resident.
        targets_.reserve(6 * copy.size() + 64);
        states_.push_back(State{0, None, 0, 0});
        for (char c : copy) extend(sentCode(static_cast<unsigned char>(c)));
    }

    /// The state reached from `state` by `code`, or None.
    std::int32_t next(std::int32_t state, std::uint8_t code) const {
        const State& s = states_[index(state)];
        const std::uint64_t bit = std::uint64_t{1} << code;
        if ((s.codes & bit) == 0) return None;
        return targets_[s.block + index(countBits(s.codes & (bit - 1)))];
    }

    std::int32_t link(std::int32_t state) const { return states_[index(state)].link; }
    std::int32_t length(std::int32_t state) const { return states_[index(state)].length; }

private:
    struct State {
        std::int32_t length;  // of the longest run this state recognises
        std::int32_t link;    // the state of the longest tail recognised elsewhere
        std::size_t block;    // where its transitions start in targets_
        std::uint64_t codes;  // a bit for the code of each transition
    };

    static std::size_t index(std::int64_t i) { return static_cast<std::size_t>(i); }

    std::int32_t newState(std::int32_t length, std::int32_t link) {
        states_.push_back(State{length, link, 0, 0});
        return static_cast<std::int32_t>(states_.size() - 1);
    }

    std::size_t allocate(int sizeClass) {
        std::vector<std::size_t>& free = freeBlocks_[index(sizeClass)];
        if (!free.empty()) {
            const std::size_t block = free.back();
            free.pop_back();
            return block;
        }
        const std::size_t block = targets_.size();
        targets_.resize(block + (std::size_t{1} << sizeClass));
        return block;
    }

    void addTransition(std::int32_t from, std::uint8_t code, std::int32_t to) {
        State& s = states_[index(from)];
        const std::uint64_t bit = std::uint64_t{1} << code;
        const int count = countBits(s.codes);
        if (count == 0) {
            s.block = allocate(0);
        } else if ((count & (count - 1)) == 0) {  // the block is full: move to one twice as big
            const std::size_t bigger = allocate(blockClass(count) + 1);
            std::copy_n(targets_.begin() + static_cast<std::ptrdiff_t>(s.block), count,
                        targets_.begin() + static_cast<std::ptrdiff_t>(bigger));
            freeBlocks_[index(blockClass(count))].push_back(s.block);
            s.block = bigger;
        }
        const auto first = targets_.begin() + static_cast<std::ptrdiff_t>(s.block);
        const int rank = countBits(s.codes & (bit - 1));
        std::copy_backward(first + rank, first + count, first + count + 1);
        first[rank] = to;
        s.codes |= bit;
    }

    void redirect(std::int32_t from, std::uint8_t code, std::int32_t to) {
        const State& s = states_[index(from)];
        const std::uint64_t bit = std::uint64_t{1} << code;
        targets_[s.block + index(countBits(s.codes & (bit - 1)))] = to;
    }

    std::int32_t cloneOf(std::int32_t original, std::int32_t length) {
        const std::int32_t clone = newState(length, link(original));
        const int count = countBits(states_[index(original)].codes);
        const std::size_t block = allocate(blockClass(count));
        const auto from = targets_.begin() + static_cast<std::ptrdiff_t>(states_[index(original)].block);
        std::copy_n(from, count, targets_.begin() + static_cast<std::ptrdiff_t>(block));
        states_[index(clone)].block = block;
        states_[index(clone)].codes = states_[index(original)].codes;
        return clone;
    }

    // The usual online construction: one new state for the longer copy, and
    // at most one clone where an existing state would recognise runs with
    // different ends.
    void extend(std::uint8_t code) {
        const std::int32_t current = newState(length(last_) + 1, None);
        std::int32_t p = last_;
        while (p != None && next(p, code) == None) {
            addTransition(p, code, current);
            p = link(p);
        }
        if (p == None) {
            states_[index(current)].link = 0;
        } else {
            const std::int32_t q = next(p, code);
            if (length(p) + 1 == length(q)) {
                states_[index(current)].link = q;
            } else {
                const std::int32_t clone = cloneOf(q, length(p) + 1);
                while (p != None && next(p, code) == q) {
                    redirect(p, code, clone);
                    p = link(p);
                }
                states_[index(q)].link = clone;
                states_[index(current)].link = clone;
            }
        }
        last_ = current;
    }

    std::vector<State> states_;
    std::vector<std::int32_t> targets_;
    std::array<std::vector<std::size_t>, BlockClasses> freeBlocks_;
    std::int32_t last_ = 0;
};

}  // namespace

SolidCopy findSolidCopy(std::string_view test, std::string_view copy) {
    SolidCopy best;
    if (test.empty() || copy.empty()) return best;
    const CopyAutomaton automaton(copy);

    // The run is test[start, at] as it grows; its slots, and the slots before it.
    std::int32_t state = 0;
    std::size_t start = 0;
    SlotCount runSlots = 0;
    SlotCount slotsBefore = 0;
    auto dropFromFront = [&](std::size_t newStart) {
        for (; start < newStart; ++start) {
            const int width = sentWidth(static_cast<unsigned char>(test[start]));
            runSlots -= width;
            slotsBefore += width;
        }
    };

    for (std::size_t at = 0; at < test.size(); ++at) {
        const auto c = static_cast<unsigned char>(test[at]);
        const std::uint8_t code = sentCode(c);
        while (state != 0 && automaton.next(state, code) == None) {
            state = automaton.link(state);
            dropFromFront(at - static_cast<std::size_t>(automaton.length(state)));
        }
        const std::int32_t reached = automaton.next(state, code);
        if (reached == None) {  // the run is empty, and starts after this character
            slotsBefore += sentWidth(c);
            start = at + 1;
            continue;
        }
        state = reached;
        runSlots += sentWidth(c);
        if (runSlots > best.slots || (runSlots == best.slots && slotsBefore < best.firstSlot)) {
            best.slots = runSlots;
            best.firstSlot = slotsBefore;
            best.first = start;
            best.length = at + 1 - start;
        }
    }
    return best;
}

}  // namespace plor::grade
