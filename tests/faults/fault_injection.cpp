// A library that the fault tests load into plor with LD_PRELOAD, to make the
// reads, the writes or the close of one file fail part-way through a run, as
// a failing disk, a full file system or a network file system does.
//
// glibc's stdio reaches the system through internal calls that a preloaded
// library cannot replace, so the file that plor opens under the chosen name
// is handed back as a stdio stream of this library's own (fopencookie) over
// the real descriptor. Buffering and the stream's error state stay glibc's;
// only the system calls underneath pass through the fault. Direct read,
// write and close calls on that descriptor pass through it too.
//
// Settings, from the environment:
//   PLOR_FAULT_FILE   the name as plor opens it ("out.txt", "/dev/tty"), or a
//                     shell pattern for it (".out.txt.*"); "/dev/stdout" with
//                     close is standard output's close, which fails after
//                     the stream has been flushed and closed
//   PLOR_FAULT_ON     read, write (pwrite too) or close; or open or rename,
//                     which fail at once for the chosen name (for rename,
//                     the name renamed over); or reserve, which fails the
//                     reservation of room in the file (fallocate) as a full
//                     disk does; or loosemode, which fails the
//                     creation of the chosen file with any permission for
//                     the group or others, as a watcher would have read it
//   PLOR_FAULT_AFTER  for read and write, how many bytes still pass: the call
//                     that reaches this mark is cut short at it, and every
//                     later call fails
//   PLOR_FAULT_ERRNO  the error number of the failing calls (EIO when unset)

// The fortified inline versions of open and read would clash with the
// definitions below.
#undef _FORTIFY_SOURCE

#include <dlfcn.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

enum class Call { None, Read, Write, Close, Open, Rename, Reserve, LooseMode };

struct Fault {
    const char* file = nullptr;
    Call on = Call::None;
    std::uint64_t after = 0;
    int error = EIO;
};

const Fault& fault() {
    static const Fault settings = [] {
        Fault f;
        f.file = std::getenv("PLOR_FAULT_FILE");
        const char* on = std::getenv("PLOR_FAULT_ON");
        if (on != nullptr && std::strcmp(on, "read") == 0) f.on = Call::Read;
        if (on != nullptr && std::strcmp(on, "write") == 0) f.on = Call::Write;
        if (on != nullptr && std::strcmp(on, "close") == 0) f.on = Call::Close;
        if (on != nullptr && std::strcmp(on, "open") == 0) f.on = Call::Open;
        if (on != nullptr && std::strcmp(on, "rename") == 0) f.on = Call::Rename;
        if (on != nullptr && std::strcmp(on, "reserve") == 0) f.on = Call::Reserve;
        if (on != nullptr && std::strcmp(on, "loosemode") == 0) f.on = Call::LooseMode;
        if (const char* after = std::getenv("PLOR_FAULT_AFTER")) f.after = std::strtoull(after, nullptr, 10);
        if (const char* error = std::getenv("PLOR_FAULT_ERRNO")) f.error = std::atoi(error);
        if (f.file == nullptr) f.on = Call::None;
        return f;
    }();
    return settings;
}

template <class Function>
Function* next(const char* name) {
    return reinterpret_cast<Function*>(dlsym(RTLD_NEXT, name));
}

ssize_t realRead(int fd, void* buffer, std::size_t size) {
    static auto* real = next<ssize_t(int, void*, std::size_t)>("read");
    return real(fd, buffer, size);
}

ssize_t realWrite(int fd, const void* buffer, std::size_t size) {
    static auto* real = next<ssize_t(int, const void*, std::size_t)>("write");
    return real(fd, buffer, size);
}

ssize_t realPwrite(int fd, const void* buffer, std::size_t size, off_t at) {
    static auto* real = next<ssize_t(int, const void*, std::size_t, off_t)>("pwrite");
    return real(fd, buffer, size, at);
}

int realClose(int fd) {
    static auto* real = next<int(int)>("close");
    return real(fd);
}

int realOpen(const char* name, int flags, mode_t mode) {
    static auto* real = next<int(const char*, int, ...)>("open");
    return real(name, flags, mode);
}

// The descriptor of the chosen file while it is open, and the stream made
// over it, if plor asked for one.
int faultyFd = -1;
std::FILE* faultyStream = nullptr;
std::uint64_t bytesPassed = 0;

bool isFaultyName(const char* name) {
    return fault().on != Call::None && name != nullptr && fnmatch(fault().file, name, 0) == 0;
}

// How many of `size` bytes the call may move: all of them, unless the fault
// is on this kind of call; -1 with errno set once no byte may pass.
ssize_t allowance(Call call, std::size_t size) {
    if (fault().on != call) return static_cast<ssize_t>(size);
    if (bytesPassed >= fault().after) {
        errno = fault().error;
        return -1;
    }
    return static_cast<ssize_t>(std::min<std::uint64_t>(size, fault().after - bytesPassed));
}

ssize_t faultyRead(int fd, void* buffer, std::size_t size) {
    ssize_t room = allowance(Call::Read, size);
    if (room < 0) return -1;
    ssize_t got = realRead(fd, buffer, static_cast<std::size_t>(room));
    if (got > 0 && fault().on == Call::Read) bytesPassed += static_cast<std::uint64_t>(got);
    return got;
}

ssize_t faultyWrite(int fd, const void* buffer, std::size_t size) {
    ssize_t room = allowance(Call::Write, size);
    if (room < 0) return -1;
    ssize_t put = realWrite(fd, buffer, static_cast<std::size_t>(room));
    if (put > 0 && fault().on == Call::Write) bytesPassed += static_cast<std::uint64_t>(put);
    return put;
}

ssize_t faultyPwrite(int fd, const void* buffer, std::size_t size, off_t at) {
    ssize_t room = allowance(Call::Write, size);
    if (room < 0) return -1;
    ssize_t put = realPwrite(fd, buffer, static_cast<std::size_t>(room), at);
    if (put > 0 && fault().on == Call::Write) bytesPassed += static_cast<std::uint64_t>(put);
    return put;
}

int faultyFallocate(int fd, int mode, off_t offset, off_t length) {
    static auto* real = next<int(int, int, off_t, off_t)>("fallocate");
    if (fault().on == Call::Reserve && fd >= 0 && fd == faultyFd) {
        errno = fault().error;
        return -1;
    }
    return real(fd, mode, offset, length);
}

// The descriptor is released whatever close returns, as Linux does.
int faultyClose(int fd) {
    faultyFd = -1;
    faultyStream = nullptr;
    int result = realClose(fd);
    if (result == 0 && fault().on == Call::Close) {
        errno = fault().error;
        return -1;
    }
    return result;
}

int fdOf(void* cookie) { return static_cast<int>(reinterpret_cast<std::intptr_t>(cookie)); }

ssize_t readStream(void* cookie, char* buffer, std::size_t size) { return faultyRead(fdOf(cookie), buffer, size); }

// Short writes are retried, as glibc does on a descriptor of its own, so a
// write cut short at the mark is followed by one that fails.
ssize_t writeStream(void* cookie, const char* buffer, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        ssize_t put = faultyWrite(fdOf(cookie), buffer + done, size - done);
        if (put <= 0) break;
        done += static_cast<std::size_t>(put);
    }
    return static_cast<ssize_t>(done);
}

int closeStream(void* cookie) { return faultyClose(fdOf(cookie)); }

std::FILE* streamOver(int fd, const char* mode) {
    cookie_io_functions_t io{readStream, writeStream, nullptr, closeStream};
    std::FILE* stream = fopencookie(reinterpret_cast<void*>(std::intptr_t{fd}), mode, io);
    if (stream == nullptr) {
        realClose(fd);
        return nullptr;
    }
    faultyFd = fd;
    faultyStream = stream;
    return stream;
}

// The open flags that fopen uses for `mode`.
int flagsOf(const char* mode) {
    int flags = mode[0] == 'r'   ? O_RDONLY
                : mode[0] == 'a' ? O_WRONLY | O_CREAT | O_APPEND
                                 : O_WRONLY | O_CREAT | O_TRUNC;
    if (std::strchr(mode, '+') != nullptr) flags = (flags & ~O_ACCMODE) | O_RDWR;
    if (std::strchr(mode, 'e') != nullptr) flags |= O_CLOEXEC;
    return flags;
}

std::FILE* openStream(const char* name, const char* mode) {
    if (fault().on == Call::Open) {
        errno = fault().error;
        return nullptr;
    }
    int fd = realOpen(name, flagsOf(mode), 0666);
    return fd < 0 ? nullptr : streamOver(fd, mode);
}

int openFile(const char* name, int flags, mode_t mode) {
    const bool loose = fault().on == Call::LooseMode && (flags & O_CREAT) != 0 && (mode & 077) != 0;
    if ((fault().on == Call::Open || loose) && isFaultyName(name)) {
        errno = fault().error;
        return -1;
    }
    int fd = realOpen(name, flags, mode);
    if (fd >= 0 && isFaultyName(name)) {
        faultyFd = fd;
        faultyStream = nullptr;
    }
    return fd;
}

mode_t modeArgument(int flags, va_list arguments) {
    bool hasMode = (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE;
    return hasMode ? va_arg(arguments, mode_t) : 0;
}

}  // namespace

extern "C" {

std::FILE* fopen(const char* name, const char* mode) {
    static auto* real = next<std::FILE*(const char*, const char*)>("fopen");
    return isFaultyName(name) ? openStream(name, mode) : real(name, mode);
}

std::FILE* fopen64(const char* name, const char* mode) {
    static auto* real = next<std::FILE*(const char*, const char*)>("fopen64");
    return isFaultyName(name) ? openStream(name, mode) : real(name, mode);
}

std::FILE* fdopen(int fd, const char* mode) {
    static auto* real = next<std::FILE*(int, const char*)>("fdopen");
    return fd >= 0 && fd == faultyFd && faultyStream == nullptr ? streamOver(fd, mode) : real(fd, mode);
}

int fileno(std::FILE* stream) {
    static auto* real = next<int(std::FILE*)>("fileno");
    return stream != nullptr && stream == faultyStream ? faultyFd : real(stream);
}

int open(const char* name, int flags, ...) {
    va_list arguments;
    va_start(arguments, flags);
    mode_t mode = modeArgument(flags, arguments);
    va_end(arguments);
    return openFile(name, flags, mode);
}

int open64(const char* name, int flags, ...) {
    va_list arguments;
    va_start(arguments, flags);
    mode_t mode = modeArgument(flags, arguments);
    va_end(arguments);
    return openFile(name, flags, mode);
}

ssize_t read(int fd, void* buffer, std::size_t size) {
    return fd >= 0 && fd == faultyFd ? faultyRead(fd, buffer, size) : realRead(fd, buffer, size);
}

ssize_t write(int fd, const void* buffer, std::size_t size) {
    return fd >= 0 && fd == faultyFd ? faultyWrite(fd, buffer, size) : realWrite(fd, buffer, size);
}

ssize_t pwrite(int fd, const void* buffer, std::size_t size, off_t at) {
    return fd >= 0 && fd == faultyFd ? faultyPwrite(fd, buffer, size, at) : realPwrite(fd, buffer, size, at);
}

ssize_t pwrite64(int fd, const void* buffer, std::size_t size, off_t at) { return pwrite(fd, buffer, size, at); }

int fallocate(int fd, int mode, off_t offset, off_t length) { return faultyFallocate(fd, mode, offset, length); }

int fallocate64(int fd, int mode, off_t offset, off_t length) { return faultyFallocate(fd, mode, offset, length); }

int close(int fd) { return fd >= 0 && fd == faultyFd ? faultyClose(fd) : realClose(fd); }

int rename(const char* from, const char* to) {
    static auto* real = next<int(const char*, const char*)>("rename");
    if (fault().on == Call::Rename && isFaultyName(to)) {
        errno = fault().error;
        return -1;
    }
    return real(from, to);
}

// Standard output is never opened by name; its close is reached through
// fclose itself. Everything is written and closed, and then the close is
// told as failed, as a network file system may tell a lost write.
int fclose(std::FILE* stream) {
    static auto* real = next<int(std::FILE*)>("fclose");
    const bool failStandardOutput =
        stream == stdout && fault().on == Call::Close && std::strcmp(fault().file, "/dev/stdout") == 0;
    int result = real(stream);
    if (result == 0 && failStandardOutput) {
        errno = fault().error;
        return EOF;
    }
    return result;
}

}  // extern "C"
