// The buffered writer every output of plor goes through: the report, a
// grading, a recording. It writes in large blocks rather than one call per
// character, and remembers the first failed block so that the run can tell
// the user the output is incomplete instead of claiming success. The file it
// writes to is opened and closed by the caller; this class only writes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string_view>

namespace plor {

class OutputStream {
public:
    /// Writes to `file`, which stays owned by the caller.
    explicit OutputStream(std::FILE* file) : file_(file) {}
    OutputStream(const OutputStream&) = delete;
    OutputStream& operator=(const OutputStream&) = delete;

    void write(std::string_view text) { write(text.data(), text.size()); }

    void write(const char* text, std::size_t size) {
        if (size > Capacity - used_) {
            drain();
            if (size > Capacity) {
                writeThrough(text, size);
                return;
            }
        }
        std::memcpy(buffer_ + used_, text, size);
        used_ += size;
    }

    void put(char c) {
        if (used_ == Capacity) drain();
        buffer_[used_++] = c;
    }

    /// Room for `size` more bytes straight in the buffer, for a writer that
    /// fills it itself and then calls commit. `size` is at most Capacity.
    char* reserve(std::size_t size) {
        if (size > Capacity - used_) drain();
        return buffer_ + used_;
    }
    void commit(std::size_t size) { used_ += size; }

    /// Writes `value` in decimal, right-aligned in at least `width` columns,
    /// as printf's "%*d" would.
    void writeNumber(std::uint64_t value, int width);

    /// Hands everything buffered to the file. Returns false once any write
    /// has failed.
    [[nodiscard]] bool flush();

    /// True once a block could not be written.
    bool failed() const { return failed_; }

    static constexpr std::size_t Capacity = 64 * 1024;

private:
    /// Hands the buffer to the file; a failure is remembered, not returned.
    void drain();
    void writeThrough(const char* text, std::size_t size);

    std::FILE* file_;
    std::size_t used_ = 0;
    bool failed_ = false;
    char buffer_[Capacity];
};

}  // namespace plor
