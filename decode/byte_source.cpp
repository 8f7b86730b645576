// The byte sources: memory, and a stream with its head kept.
#include "decode/byte_source.hpp"

#include <algorithm>
#include <cstring>

#if defined(_WIN32)
#define PLOR_FSEEK _fseeki64
#define PLOR_FTELL _ftelli64
#else
#include <sys/stat.h>
#define PLOR_FSEEK fseeko
#define PLOR_FTELL ftello
#endif

namespace plor::decode {

Bytes ByteSource::head(std::size_t most) {
    head_.resize(most);
    std::size_t got = 0;
    if (seek(0)) got = read(head_.data(), most);
    head_.resize(got);
    // Back to the start: a pipe keeps its head, and the head is less than it.
    if (!seek(0)) head_.clear();
    return Bytes(head_.data(), head_.size());
}

Bytes ByteSource::lastBytes(std::size_t most) {
    const std::optional<std::uint64_t> whole = length();
    end_.clear();
    if (!whole) return {};
    const std::uint64_t from = *whole > most ? *whole - most : 0;
    end_.resize(static_cast<std::size_t>(*whole - from));
    if (!seek(from)) return {};
    end_.resize(read(end_.data(), end_.size()));
    return Bytes(end_.data(), end_.size());
}

std::size_t MemoryBytes::read(unsigned char* into, std::size_t most) {
    const std::uint64_t left = at_ < bytes_.size ? bytes_.size - at_ : 0;
    const auto got = static_cast<std::size_t>(std::min<std::uint64_t>(most, left));
    if (got > 0) std::memcpy(into, bytes_.data + at_, got);
    at_ += got;
    return got;
}

bool MemoryBytes::seek(std::uint64_t to) {
    if (to > bytes_.size) return false;
    at_ = to;
    return true;
}

StreamBytes::StreamBytes(std::FILE* file) : file_(file) {
    // A regular file may be read anywhere; a pipe, a terminal or a socket
    // only forward, past the head kept of it.
#if !defined(_WIN32)
    struct stat status {};
    if (fstat(fileno(file), &status) != 0 || !S_ISREG(status.st_mode)) return;
#endif
    const std::int64_t at = PLOR_FTELL(file);
    if (at >= 0) start_ = at;
}

std::optional<std::uint64_t> StreamBytes::length() const {
    if (!start_) return std::nullopt;
#if !defined(_WIN32)
    struct stat status {};
    if (fstat(fileno(file_), &status) != 0 || status.st_size < *start_) return std::nullopt;
    return static_cast<std::uint64_t>(status.st_size - *start_);
#else
    return std::nullopt;
#endif
}

std::size_t StreamBytes::readFile(unsigned char* into, std::size_t most) {
    const std::size_t got = std::fread(into, 1, most, file_);
    if (got < most && std::ferror(file_)) failed_ = true;
    // What a pipe gives of its head is kept, to be read again.
    if (!start_ && fileAt_ < HeadBytes) {
        const auto keep = static_cast<std::size_t>(std::min<std::uint64_t>(got, HeadBytes - fileAt_));
        kept_.insert(kept_.end(), into, into + keep);
    }
    fileAt_ += got;
    // And its last bytes, for a look at how it ends.
    if (!start_) {
        last_.insert(last_.end(), into, into + got);
        if (last_.size() > 2 * LastBytesKept) last_.erase(last_.begin(), last_.end() - LastBytesKept);
    }
    return got;
}

Bytes StreamBytes::lastBytes(std::size_t most) {
    if (start_) return ByteSource::lastBytes(most);
    const std::size_t kept = std::min(most, last_.size());
    return Bytes(last_.data() + last_.size() - kept, kept);
}

std::size_t StreamBytes::read(unsigned char* into, std::size_t most) {
    std::size_t got = 0;
    // A pipe's kept head first, then the stream where it stands.
    if (!start_ && at_ < fileAt_) {
        const auto from = static_cast<std::size_t>(at_);
        got = std::min(most, kept_.size() - from);
        std::memcpy(into, kept_.data() + from, got);
    }
    while (got < most) {
        const std::size_t now = readFile(into + got, most - got);
        if (now == 0) break;
        got += now;
    }
    at_ += got;
    return got;
}

bool StreamBytes::seek(std::uint64_t to) {
    if (start_) {
        if (to == fileAt_ && to == at_) return true;
        if (PLOR_FSEEK(file_, static_cast<std::int64_t>(*start_ + static_cast<std::int64_t>(to)), SEEK_SET) != 0)
            return false;
        at_ = fileAt_ = to;
        return true;
    }
    if (to <= fileAt_) {
        if (to < fileAt_ && fileAt_ > kept_.size()) return false;
        at_ = to;
        return true;
    }
    // Forward on a pipe: what lies between is read and passed over.
    at_ = fileAt_;
    unsigned char skipped[4096];
    while (fileAt_ < to) {
        const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(sizeof skipped, to - fileAt_));
        if (readFile(skipped, want) < want) break;
    }
    at_ = fileAt_;
    return at_ == to;
}

}  // namespace plor::decode
