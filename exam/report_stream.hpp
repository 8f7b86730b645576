// The buffered writer every line of the report goes through.
//
// The report is written in large blocks rather than one call per character,
// and the first failed block is remembered so that the run can tell the user
// the report is incomplete instead of claiming success. The stream it writes
// to is opened and closed by the caller; this class only writes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string_view>

namespace plor {

class ReportStream {
public:
    /// Writes to `file`, which stays owned by the caller.
    explicit ReportStream(std::FILE* file) : file_(file) {}
    ReportStream(const ReportStream&) = delete;
    ReportStream& operator=(const ReportStream&) = delete;

    void write(std::string_view text) { write(text.data(), text.size()); }

    void write(const char* text, std::size_t size) {
        if (size > Capacity - used_) {
            flush();
            if (size > Capacity) {
                writeThrough(text, size);
                return;
            }
        }
        std::memcpy(buffer_ + used_, text, size);
        used_ += size;
    }

    void put(char c) {
        if (used_ == Capacity) flush();
        buffer_[used_++] = c;
    }

    /// Room for `size` more bytes straight in the buffer, for a writer that
    /// fills it itself and then calls commit. `size` is at most Capacity.
    char* reserve(std::size_t size) {
        if (size > Capacity - used_) flush();
        return buffer_ + used_;
    }
    void commit(std::size_t size) { used_ += size; }

    /// Writes `value` in decimal, right-aligned in at least `width` columns,
    /// as printf's "%*d" would.
    void writeNumber(std::uint64_t value, int width);

    /// Hands everything buffered to the file. Returns false once any write
    /// has failed.
    bool flush();

    /// True once a block could not be written.
    bool failed() const { return failed_; }

    static constexpr std::size_t Capacity = 64 * 1024;

private:
    void writeThrough(const char* text, std::size_t size);

    std::FILE* file_;
    std::size_t used_ = 0;
    bool failed_ = false;
    char buffer_[Capacity];
};

}  // namespace plor
