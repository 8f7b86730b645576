// The exam text, read in fixed blocks from first byte to last, whatever it
// holds: every job of plor reads its texts through this.
#pragma once

#include <cstddef>
#include <cstdio>

namespace plor {

class TextReader {
public:
    static constexpr std::size_t BlockSize = 64 * 1024;

    /// Reads `input`, which stays owned by the caller.
    explicit TextReader(std::FILE* input) : input_(input) {}
    TextReader(const TextReader&) = delete;
    TextReader& operator=(const TextReader&) = delete;

    /// Reads the next block into block() and returns its size, 0 once the
    /// text has ended or a read has failed. A read that comes back short
    /// because the input ended is the last one: on a terminal, a second
    /// read would wait for the user to end the input again.
    [[nodiscard]] std::size_t readBlock() {
        if (ended_) return 0;
        std::size_t got = std::fread(block_, 1, BlockSize, input_);
        if (got < BlockSize) ended_ = true;
        return got;
    }

    const unsigned char* block() const { return block_; }

    /// True when the text was cut short by a read error.
    bool failed() const { return std::ferror(input_) != 0; }

private:
    std::FILE* input_;
    bool ended_ = false;
    unsigned char block_[BlockSize];
};

}  // namespace plor
