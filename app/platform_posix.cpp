// The standard streams, the inputs, the console and the output files on
// Linux and the other POSIX systems.
//
// Files are told apart by what was opened (fstat of a descriptor), never by
// opening a name again, and links are followed by the kernel: an existing
// output is opened first and what was opened is then found from the
// descriptor. An existing regular file is replaced by a new file renamed
// over it once the run's outputs are all complete, so that a failure or a
// signal part-way leaves it as it was; a device or pipe, which has no old
// contents to keep, is written in place.
#include "app/platform.hpp"

#include "app/new_files.hpp"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <iterator>

namespace plor {

namespace {

// Which of descriptors 0, 1 and 2 guardStandardStreams found closed.
bool closedAtStart[3] = {};
bool anyClosedAtStart = false;

bool closedStandardStream(std::FILE* stream) {
    int fd = fileno(stream);
    return fd >= 0 && fd <= 2 && closedAtStart[fd];
}

// The same file shows the same inode number on the same device; through an
// overlay mount it shows the same inode number on another device, so a file
// with the input's inode number, size and modification time to the
// nanosecond is taken for the input too.
bool sameInode(const struct stat& a, const struct stat& b) {
    if (a.st_ino != b.st_ino) return false;
    if (a.st_dev == b.st_dev) return true;
    return a.st_size == b.st_size && a.st_mtim.tv_sec == b.st_mtim.tv_sec &&
           a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

FileIdentity identityOf(const struct stat& info) {
    FileIdentity identity;
    identity.kind = S_ISCHR(info.st_mode) ? FileIdentity::Device : FileIdentity::File;
    identity.info = info;
    return identity;
}

std::string folderOf(const std::string& name) {
    std::size_t cut = name.rfind('/');
    if (cut == std::string::npos) return ".";
    return cut == 0 ? "/" : name.substr(0, cut);
}

std::string leafOf(const std::string& name) {
    std::size_t cut = name.rfind('/');
    return cut == std::string::npos ? name : name.substr(cut + 1);
}

// The name a link holds, made a path from where the link is; empty when
// `path` is no link.
std::string linkTarget(const std::string& path) {
    char link[MaxNameBytes];
    ssize_t got = readlink(path.c_str(), link, sizeof link);
    if (got <= 0 || static_cast<std::size_t>(got) == sizeof link) return "";
    std::string to(link, static_cast<std::size_t>(got));
    return to[0] == '/' ? to : folderOf(path) + "/" + to;
}

// Whether `path` names a standard stream's descriptor (/dev/fd/2,
// /proc/self/fd/0) that was closed at start.
bool namesClosedDescriptor(const std::string& path) {
    const std::size_t size = path.size();
    if (size < 6 || path.compare(size - 5, 4, "/fd/") != 0) return false;
    const char last = path.back();
    if (last < '0' || last > '2' || !closedAtStart[last - '0']) return false;
    const std::string folder = path.substr(0, size - 5);
    return folder == "/dev" || folder.rfind("/proc/", 0) == 0;
}

// Whether `name`, which opened the null device, leads to it through a
// standard stream that was closed at start (/dev/stderr with 2>&-): that is
// guardStandardStreams' placeholder, not a device the user named. The links
// are read here only to tell that, never to open or make anything.
bool leadsToClosedStream(const char* name) {
    std::string path = name;
    for (int hop = 0; hop < 40 && !path.empty(); ++hop) {
        if (namesClosedDescriptor(path)) return true;
        path = linkTarget(path);
    }
    return false;
}

bool isPlaceholder(const char* name, const struct stat& info) {
    return anyClosedAtStart && S_ISCHR(info.st_mode) && leadsToClosedStream(name);
}

// The path of the regular file open on `fd`, such that the kernel's own
// following of the links decides what was opened. A name whose last part is
// that very file, not a link, is its path as it stands (checked by lstat,
// which costs a microsecond). Otherwise the path is read back from the
// descriptor; the first look into /proc is costly, some 50 microseconds of
// a start of about a millisecond, which is why it is not the first try. A
// path that no longer leads to that file (a deleted file's "(deleted)") is
// no path: the file is then written in place.
std::string pathOfDescriptor(int fd, const char* name, const struct stat& opened) {
    const auto isOpened = [&opened](const struct stat& found) {
        return found.st_dev == opened.st_dev && found.st_ino == opened.st_ino;
    };
    struct stat found;
    if (lstat(name, &found) == 0 && S_ISREG(found.st_mode) && isOpened(found)) return name;
    char link[32];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    std::string path = linkTarget(link);
    if (!path.empty() && path[0] == '/' && stat(path.c_str(), &found) == 0 && isOpened(found))
        return path;
    return "";
}

// The file that `name` ends at through its symbolic links, for a name that
// does not open: a link to a file still to be made. A link that cannot be
// read, or a loop, leaves the name where it got to.
std::string followDanglingLinks(const char* name) {
    std::string path = name;
    for (int hop = 0; hop < 40; ++hop) {
        struct stat info;
        if (lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
        std::string to = linkTarget(path);
        if (to.empty()) return path;
        path = to;
    }
    return path;
}

}  // namespace

bool wasClosedAtStart(std::FILE* stream) { return closedStandardStream(stream); }

bool guardStandardStreams() {
    for (int fd = 0; fd <= 2; ++fd) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        closedAtStart[fd] = true;
        anyClosedAtStart = true;
        // The lowest free descriptor is taken, which is this one: the ones
        // below it are open by now.
        int opened = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
        if (opened != fd) {
            if (opened >= 0) close(opened);
            return false;
        }
    }
    return true;
}

FileIdentity identityOf(std::FILE* stream) {
    struct stat info;
    if (fstat(fileno(stream), &info) != 0) return FileIdentity{};
    return identityOf(info);
}

bool sameFile(const FileIdentity& a, const FileIdentity& b) {
    if (a.kind == FileIdentity::None || b.kind == FileIdentity::None) return true;
    if (a.kind != b.kind || a.kind == FileIdentity::Device) return false;
    if (a.kind == FileIdentity::NotYetMade)
        return a.leaf == b.leaf && a.info.st_dev == b.info.st_dev && a.info.st_ino == b.info.st_ino;
    return sameInode(a.info, b.info);
}

bool sharesFile(std::FILE* a, std::FILE* b) { return sameFile(identityOf(a), identityOf(b)); }

bool isTerminal(std::FILE* stream) { return isatty(fileno(stream)) == 1; }

bool sameName(const char* a, const char* b) { return std::strcmp(a, b) == 0; }

bool isDiskFile(std::FILE* stream) {
    struct stat info;
    return fstat(fileno(stream), &info) == 0 && S_ISREG(info.st_mode);
}

bool MappedInput::map(std::FILE* stream, unsigned long long readAhead) {
    const int fd = fileno(stream);
    struct stat info;
    if (fd < 0 || fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) return false;
    // The stream's own position, which counts what it has buffered: the
    // bytes from there on are the input.
    const off_t at = ftello(stream);
    if (at < 0 || at >= info.st_size) return false;
    const long page = sysconf(_SC_PAGESIZE);
    if (page <= 0) return false;
    const off_t start = at - at % page;
    const auto length = static_cast<unsigned long long>(info.st_size - start);
    if (length > static_cast<unsigned long long>(static_cast<std::size_t>(-1))) return false;
    int flags = MAP_PRIVATE;
#ifdef MAP_POPULATE
    // The pages are mapped in one call rather than a fault at a time as
    // they are first read (on the long benchmark recording the two measured
    // alike); a file past `readAhead`, which is refused, is left unread.
    if (length <= readAhead) flags |= MAP_POPULATE;
#endif
    void* base = mmap(nullptr, static_cast<std::size_t>(length), PROT_READ, flags, fd, start);
    if (base == MAP_FAILED) return false;
    unmap();
    base_ = base;
    length_ = length;
    data_ = static_cast<const unsigned char*>(base) + (at - start);
    size_ = static_cast<unsigned long long>(info.st_size - at);
    return true;
}

void MappedInput::unmap() {
    if (base_ != nullptr) munmap(base_, static_cast<std::size_t>(length_));
    base_ = nullptr;
    length_ = 0;
    data_ = nullptr;
    size_ = 0;
}

std::FILE* openInput(const char* name) {
    const bool standard = isStandardStream(name);
    if (standard && closedStandardStream(stdin)) {
        errno = EBADF;
        return nullptr;
    }
    std::FILE* input = standard ? stdin : std::fopen(name, "rb");
    if (input == nullptr) return nullptr;
    struct stat info;
    int why = 0;
    if (fstat(fileno(input), &info) != 0)
        why = errno;
    else if (S_ISDIR(info.st_mode))
        why = EISDIR;
    else if (!standard && isPlaceholder(name, info))
        why = EBADF;
    if (why == 0) return input;
    std::fclose(input);
    errno = why;
    return nullptr;
}

std::FILE* openConsole() { return std::fopen("/dev/tty", "w"); }

bool namesStandardOutput(const char* name) {
    if (isStandardStream(name)) return true;
    struct stat target, out;
    return stat(name, &target) == 0 && fstat(STDOUT_FILENO, &out) == 0 &&
           !S_ISCHR(target.st_mode) && sameInode(target, out);
}

void prepareStandardOutput(OutputKind) {}

bool OutputFile::find(const char* name) {
    name_ = name;
    int fd = ::open(name, O_WRONLY | O_CLOEXEC | O_NOCTTY);
    if (fd >= 0) {
        struct stat info;
        if (fstat(fd, &info) != 0) {
            const int why = errno;
            ::close(fd);
            errno = why;
            return false;
        }
        found_ = fd;
        identity_ = identityOf(info);
        closedStream_ = isPlaceholder(name, info);
        if (S_ISREG(info.st_mode)) {
            existed_ = true;
            mode_ = info.st_mode & 07777;
            // A file with other hard links would lose them to a new file.
            if (info.st_nlink == 1) target_ = pathOfDescriptor(fd, name, info);
        }
        return true;
    }
    if (errno != ENOENT) return false;
    // Not there yet, or a link to a file still to be made: its folder must
    // be, and the output is known by the folder and its name there.
    target_ = followDanglingLinks(name);
    struct stat folder;
    if (stat(folderOf(target_).c_str(), &folder) != 0) return false;
    if (!S_ISDIR(folder.st_mode)) {
        errno = ENOTDIR;
        return false;
    }
    identity_.kind = FileIdentity::NotYetMade;
    identity_.info = folder;
    identity_.leaf = leafOf(target_);
    return true;
}

bool OutputFile::open(OutputKind kind) {
    const bool replaceable = identity_.kind == FileIdentity::NotYetMade || !target_.empty();
    if (replaceable && makeNewFile(kind)) return true;
    return openInPlace(kind);
}

// The new file: created 0600, as mkstemp does, so that no one else reads it
// before it has the old file's owner and mode; a file not there before gets
// 0666 less the umask, as any file plor creates would. False (and nothing
// left) when no new file can be made or stand for the old one.
bool OutputFile::makeNewFile(OutputKind) {
    const std::string folder = folderOf(target_);
    catchSignals();
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        made_ = newFileName(folder);
        slot_ = claimNewFileSlot(made_);
        if (slot_ < 0) break;
        fd = ::open(made_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            releaseNewFileSlot(slot_);
            slot_ = -1;
            if (errno != EEXIST) break;
        }
    }
    if (fd < 0) {
        made_.clear();
        return false;
    }
    bool given = true;
    if (existed_) {
        struct stat made, old = identity_.info;
        given = fstat(fd, &made) == 0 &&
                ((made.st_uid == old.st_uid && made.st_gid == old.st_gid) ||
                 fchown(fd, old.st_uid, old.st_gid) == 0) &&
                fchmod(fd, mode_) == 0;
    } else {
        const mode_t mask = umask(0);
        umask(mask);
        given = fchmod(fd, 0666 & ~mask) == 0;
    }
    if (given) stream_ = fdopen(fd, "w");
    if (stream_ != nullptr) return true;
    ::close(fd);
    unlink(made_.c_str());
    forget();
    return false;
}

// An output that no new file stands for: emptied, if a regular file, and
// written as it is.
bool OutputFile::openInPlace(OutputKind) {
    if (found_ < 0) found_ = ::open(name_.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
    if (found_ < 0) return false;
    struct stat info;
    if (fstat(found_, &info) != 0 || (S_ISREG(info.st_mode) && ftruncate(found_, 0) != 0)) return false;
    stream_ = fdopen(found_, "w");
    if (stream_ == nullptr) return false;
    found_ = -1;
    return true;
}

bool OutputFile::finish() {
    if (stream_ == nullptr) return false;
    bool written = std::fflush(stream_) == 0 && !std::ferror(stream_);
    if (std::fclose(stream_) != 0) written = false;
    stream_ = nullptr;
    return written;
}

// An old file that the rename cannot replace is written in place from the
// finished new file.
bool OutputFile::copyIntoPlace() {
    int from = ::open(made_.c_str(), O_RDONLY | O_CLOEXEC);
    int to = found_ >= 0 ? found_ : ::open(target_.c_str(), O_WRONLY | O_CLOEXEC);
    found_ = -1;
    bool copied = from >= 0 && to >= 0 && ftruncate(to, 0) == 0;
    char block[65536];
    while (copied) {
        ssize_t got = ::read(from, block, sizeof block);
        if (got <= 0) {
            copied = got == 0;
            break;
        }
        for (ssize_t done = 0; copied && done < got;) {
            ssize_t put = ::write(to, block + done, static_cast<std::size_t>(got - done));
            copied = put > 0;
            done += put;
        }
    }
    const int why = errno;
    if (from >= 0) ::close(from);
    if (to >= 0 && ::close(to) != 0) copied = false;
    errno = why;
    return copied;
}

bool OutputFile::publish() {
    if (!replaces()) return true;
    const bool renamed = std::rename(made_.c_str(), target_.c_str()) == 0;
    bool moved = renamed;
    // An old file that was opened for writing can take the text in place
    // (a bind-mounted file gives EBUSY; a folder with the sticky bit, EPERM).
    if (!renamed && existed_) moved = copyIntoPlace();
    const int why = errno;
    if (renamed) {
        // Renamed, the new file's name is the target's: a signal must not
        // remove it now.
        releaseNewFileSlot(slot_);
        slot_ = -1;
    }
    abandon();
    errno = why;
    return moved;
}

void OutputFile::forget() {
    releaseNewFileSlot(slot_);
    slot_ = -1;
    made_.clear();
}

void OutputFile::abandon() {
    if (stream_ != nullptr) std::fclose(stream_);
    stream_ = nullptr;
    if (found_ >= 0) ::close(found_);
    found_ = -1;
    if (slot_ >= 0) unlink(made_.c_str());
    forget();
}

void treatWriteSignalsAsFailures() {
    // Set once: the second call would find them ignored already.
    static bool set = false;
    if (set) return;
    set = true;
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
}

}  // namespace plor
