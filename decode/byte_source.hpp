// Where the readers of decode/ take an input's bytes from: memory (a copy
// the grading holds) or a stream (a file, or a pipe that is read once),
// always in blocks, never mapped: a file cut while it is read ends the
// reading, not the program, and no size of input is held whole.
//
// A stream's first bytes (HeadBytes) are kept, so that the input's kind is
// told from them and a reader may go back into its header, as libsndfile's
// readers do, even on a pipe; past them a pipe is read forward only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <vector>

namespace plor::decode {

/// Bytes held by the caller for as long as they are read.
struct Bytes {
    const unsigned char* data = nullptr;
    std::size_t size = 0;

    Bytes() = default;
    Bytes(const unsigned char* at, std::size_t count) : data(at), size(count) {}
    // Not explicit: a buffer stands for its bytes wherever they are asked for.
    Bytes(const std::vector<unsigned char>& buffer) : data(buffer.data()), size(buffer.size()) {}
    bool empty() const { return size == 0; }
};

/// The first bytes of a stream that are kept whatever it is.
inline constexpr std::size_t HeadBytes = std::size_t{1} << 20;
/// The last bytes of a pipe that are kept, for a look at how it ends:
/// enough for the longest Ogg page, 65307 bytes.
inline constexpr std::size_t LastBytesKept = 65536;

class ByteSource {
public:
    virtual ~ByteSource() = default;
    /// Reads up to `most` bytes from the position; fewer only at the end
    /// or on a failed read.
    [[nodiscard]] virtual std::size_t read(unsigned char* into, std::size_t most) = 0;
    /// Moves to `to`; false where this source cannot go there (back past
    /// a pipe's head, or past the end of memory).
    [[nodiscard]] virtual bool seek(std::uint64_t to) = 0;
    virtual std::uint64_t position() const = 0;
    /// The whole length, where it is known (a file, memory).
    virtual std::optional<std::uint64_t> length() const = 0;
    /// Whether a read failed (an I/O error), not merely found the end.
    virtual bool failed() const { return false; }
    /// The last `most` bytes (at most LastBytesKept): read again where the
    /// source can go back, else those it kept as they passed.
    [[nodiscard]] virtual Bytes lastBytes(std::size_t most);
    /// The first bytes, up to `most` (at most HeadBytes) of them, read
    /// before anything else; the position is the start again after.
    [[nodiscard]] Bytes head(std::size_t most);

private:
    std::vector<unsigned char> head_;

protected:
    std::vector<unsigned char> end_;  // the last bytes, read again
};

class MemoryBytes final : public ByteSource {
public:
    explicit MemoryBytes(Bytes bytes) : bytes_(bytes) {}
    std::size_t read(unsigned char* into, std::size_t most) override;
    bool seek(std::uint64_t to) override;
    std::uint64_t position() const override { return at_; }
    std::optional<std::uint64_t> length() const override { return bytes_.size; }

private:
    Bytes bytes_;
    std::uint64_t at_ = 0;
};

class StreamBytes final : public ByteSource {
public:
    /// Reads `file` from where it stands; it stays the caller's to close.
    explicit StreamBytes(std::FILE* file);
    std::size_t read(unsigned char* into, std::size_t most) override;
    bool seek(std::uint64_t to) override;
    std::uint64_t position() const override { return at_; }
    std::optional<std::uint64_t> length() const override;
    bool failed() const override { return failed_; }
    Bytes lastBytes(std::size_t most) override;

private:
    std::size_t readFile(unsigned char* into, std::size_t most);

    std::FILE* file_;
    std::optional<std::int64_t> start_;  // where a seekable file began
    std::vector<unsigned char> kept_;    // a pipe's first HeadBytes, as read
    std::vector<unsigned char> last_;    // a pipe's last bytes, as read
    std::uint64_t at_ = 0;               // the reader's position
    std::uint64_t fileAt_ = 0;           // the stream's own position
    bool failed_ = false;
};

}  // namespace plor::decode
