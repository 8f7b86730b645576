// The standard streams, the inputs and the console on Linux and the other
// POSIX systems; the output files are in platform_files_posix.cpp.
//
// Files are told apart by what was opened (fstat of a descriptor), never by
// opening a name again, and links are followed by the kernel.
#include "app/platform.hpp"

#include "app/new_files.hpp"
#include "app/platform_posix.hpp"

#include <fcntl.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

namespace plor {
namespace posix {
namespace {

// Which of descriptors 0, 1 and 2 guardStandardStreams found closed.
bool closedAtStart[3] = {};
bool anyClosedAtStart = false;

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

}  // namespace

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
    return a.st_size == b.st_size && a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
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

bool isPlaceholder(const char* name, const struct stat& info) {
    return anyClosedAtStart && S_ISCHR(info.st_mode) && leadsToClosedStream(name);
}

}  // namespace posix

using namespace posix;

bool wasClosedAtStart(std::FILE* stream) { return closedStandardStream(stream); }

void settleLargeBlocks() {
#if defined(__GLIBC__)
    // glibc raises its threshold for mapping a block of its own to the size
    // of the largest one freed, so that after the grading frees its first
    // large tables, the alignment's blocks of a megabyte or two come from the
    // heap. A fixed threshold gives each back when it is freed: a 128 KiB
    // unrelated copy's peak from 16 to 11 MiB. Other C libraries map large
    // blocks as they are asked for.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
}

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
    return stat(name, &target) == 0 && fstat(STDOUT_FILENO, &out) == 0 && !S_ISCHR(target.st_mode) &&
           sameInode(target, out);
}

void prepareStandardOutput(OutputKind) {}

void treatWriteSignalsAsFailures() {
    // Set once: the second call would find them ignored already.
    static bool set = false;
    if (set) return;
    set = true;
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
}

}  // namespace plor
