// The standard streams, the inputs, the console and the output files, for
// each system plor runs on.
//
// An output is compared with every open input before anything is changed,
// so that no name, link, mount or path that leads to an input can make plor
// destroy the text it is reading. An existing regular file is replaced by a
// new file renamed over it once the output is complete, so that a failure
// or an interrupt part-way leaves it as it was; a device or pipe, which has
// no old contents to keep, is written in place.
#include "app/platform.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <iterator>

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace plor {

namespace {

// Which of descriptors 0, 1 and 2 guardStandardStreams found closed.
bool closedAtStart[3] = {};

bool closedStandardStream(std::FILE* stream) {
    int fd = fileno(stream);
    return fd >= 0 && fd <= 2 && closedAtStart[fd];
}

// A name for a new file in `folder` that no file is likely to have: the
// process, the time and a count. Creating it exclusively makes sure.
std::string unfinishedName(const std::string& folder, const char* separator) {
    static unsigned count = 0;
    unsigned long long mix = static_cast<unsigned long long>(std::time(nullptr)) * 2654435761u;
    mix ^= static_cast<unsigned long long>(std::clock()) << 20;
#ifdef _WIN32
    mix ^= GetCurrentProcessId();
#else
    mix ^= static_cast<unsigned long long>(getpid());
#endif
    mix += ++count * 0x9E3779B97F4A7C15ull;
    static constexpr char Digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    std::string name = folder + separator + ".plor-";
    for (int k = 0; k < 8; ++k, mix /= 36) name += Digits[mix % 36];
    return name;
}

// The unfinished output that a signal must remove: its name is written
// while the signals are held off, and only then marked as there, so that a
// handler never reads half a name. Only async-signal-safe calls use it.
constexpr std::size_t MaxNameBytes = 4096;
char unfinishedOnSignal[MaxNameBytes];
volatile std::sig_atomic_t haveUnfinished = 0;

}  // namespace

bool wasClosedAtStart(std::FILE* stream) { return closedStandardStream(stream); }

#ifdef _WIN32

namespace {

// A disk file is known by its volume and its 128-bit identity where the file
// system gives one (the 64-bit index is not unique on every file system),
// else by its 64-bit index. A disk file that cannot be identified is not
// compared at all and is refused; devices and pipes hold no text to destroy.
enum class Kind { DiskFile, Other, Unknown };

struct Identity {
    Kind kind = Kind::Unknown;
    ULONGLONG volume = 0;
    unsigned char id[16] = {};
};

Identity identify(HANDLE handle) {
    Identity identity;
    if (handle == INVALID_HANDLE_VALUE || handle == nullptr) return identity;
    DWORD type = GetFileType(handle);
    if (type != FILE_TYPE_DISK) {
        if (type != FILE_TYPE_UNKNOWN || GetLastError() == NO_ERROR) identity.kind = Kind::Other;
        return identity;
    }
    FILE_ID_INFO extended;
    if (GetFileInformationByHandleEx(handle, FileIdInfo, &extended, sizeof extended)) {
        identity.kind = Kind::DiskFile;
        identity.volume = extended.VolumeSerialNumber;
        static_assert(sizeof extended.FileId == sizeof identity.id);
        memcpy(identity.id, &extended.FileId, sizeof identity.id);
        return identity;
    }
    BY_HANDLE_FILE_INFORMATION info;
    if (GetFileInformationByHandle(handle, &info)) {
        identity.kind = Kind::DiskFile;
        identity.volume = info.dwVolumeSerialNumber;
        DWORD index[2] = {info.nFileIndexLow, info.nFileIndexHigh};
        memcpy(identity.id, index, sizeof index);
    }
    return identity;
}

HANDLE handleOf(std::FILE* file) {
    int fd = _fileno(file);
    return fd < 0 ? INVALID_HANDLE_VALUE : reinterpret_cast<HANDLE>(_get_osfhandle(fd));
}

Identity identify(std::FILE* file) { return identify(handleOf(file)); }

// The file `name` names, if there is one: opened without any access, which
// a file in use by others still allows.
Identity identify(const char* name) {
    HANDLE handle = CreateFileA(name, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return Identity{};
    Identity identity = identify(handle);
    CloseHandle(handle);
    return identity;
}

// How many names the file `name` has; 1 when that cannot be told.
DWORD linkCount(const char* name) {
    HANDLE handle = CreateFileA(name, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return 1;
    BY_HANDLE_FILE_INFORMATION info;
    DWORD links = GetFileInformationByHandle(handle, &info) ? info.nNumberOfLinks : 1;
    CloseHandle(handle);
    return links;
}

bool unknownId(const Identity& a) {
    static const unsigned char None[sizeof a.id] = {};
    return memcmp(a.id, None, sizeof a.id) == 0;
}

// A handle handed over as a standard stream shows the file's identity with
// volume serial 0 on some systems (wine does so): a volume that is not
// known, not another volume. The identities that both handles tell are
// compared, and where neither tells anything the files are taken for one.
bool sameFile(const Identity& a, const Identity& b) {
    if (a.kind != Kind::DiskFile || b.kind != Kind::DiskFile) return false;
    if (unknownId(a) || unknownId(b)) return true;
    if (a.volume != 0 && b.volume != 0 && a.volume != b.volume) return false;
    return memcmp(a.id, b.id, sizeof a.id) == 0;
}

// Whether writing to `target` could destroy the text of an input.
bool mayWrite(const Identity& target, const std::vector<std::FILE*>& inputs) {
    if (target.kind == Kind::Other) return true;
    if (target.kind == Kind::Unknown) return false;
    for (std::FILE* input : inputs) {
        Identity source = identify(input);
        if (source.kind == Kind::Other) continue;
        if (source.kind == Kind::Unknown || sameFile(source, target)) return false;
    }
    return true;
}

// The folder of `name` as a prefix for a name in it, and the separator
// that follows it: "C:" takes none, as "C:name" is in C's current folder.
std::string folderOf(const std::string& name, const char** separator) {
    std::size_t cut = name.find_last_of("/\\");
    *separator = "\\";
    if (cut != std::string::npos) return name.substr(0, cut);
    if (name.size() >= 2 && name[1] == ':') {
        *separator = "";
        return name.substr(0, 2);
    }
    return ".";
}

// Ctrl-C, Ctrl-Break or a closing console end plor in another thread, once
// this returns: the unfinished file goes first. It was opened for sharing
// deletion, so it is gone as the process ends.
BOOL WINAPI removeUnfinished(DWORD) {
    if (haveUnfinished) DeleteFileA(unfinishedOnSignal);
    return FALSE;
}

}  // namespace

bool guardStandardStreams() {
    std::FILE* streams[] = {stdin, stdout, stderr};
    for (int fd = 0; fd <= 2; ++fd) {
        intptr_t handle = _get_osfhandle(fd);
        if (handle != -1 && handle != -2) continue;
        closedAtStart[fd] = true;
        if (std::freopen("NUL", fd == 0 ? "rb" : "w", streams[fd]) == nullptr) return false;
    }
    return true;
}

bool sharesFile(std::FILE* a, std::FILE* b) {
    if (handleOf(a) == handleOf(b)) return true;
    Identity x = identify(a), y = identify(b);
    if (x.kind == Kind::Unknown || y.kind == Kind::Unknown) return true;
    return sameFile(x, y);
}

bool isTerminal(std::FILE* stream) {
    DWORD mode;
    return GetConsoleMode(handleOf(stream), &mode) != 0;
}

bool isDiskFile(std::FILE* stream) { return GetFileType(handleOf(stream)) == FILE_TYPE_DISK; }

std::FILE* openInput(const char* name) {
    if (isStandardStream(name)) {
        if (closedStandardStream(stdin)) return nullptr;
        _setmode(_fileno(stdin), _O_BINARY);
        return stdin;
    }
    return std::fopen(name, "rb");
}

std::FILE* openConsole() { return std::fopen("CON", "w"); }

bool namesStandardOutput(const char* name) {
    if (isStandardStream(name)) return true;
    Identity target = identify(name);
    return target.kind == Kind::DiskFile && sameFile(target, identify(stdout));
}

std::FILE* useStandardOutput(OutputKind kind, const std::vector<std::FILE*>& inputs) {
    if (closedStandardStream(stdout) || !mayWrite(identify(stdout), inputs)) return nullptr;
    if (kind != OutputKind::Text) _setmode(_fileno(stdout), _O_BINARY);
    return stdout;
}

std::FILE* openOutputFile(const char* name, OutputKind kind, const std::vector<std::FILE*>& inputs) {
    int mode = kind == OutputKind::Text ? _O_TEXT : _O_BINARY;
    int fd = _open(name, _O_WRONLY | _O_CREAT | mode, _S_IREAD | _S_IWRITE);
    if (fd < 0) return nullptr;
    Identity target = identify(reinterpret_cast<HANDLE>(_get_osfhandle(fd)));
    bool usable = mayWrite(target, inputs) && (target.kind != Kind::DiskFile || _chsize(fd, 0) == 0);
    std::FILE* file = usable ? _fdopen(fd, kind == OutputKind::Text ? "w" : "wb") : nullptr;
    if (file == nullptr) _close(fd);
    return file;
}

bool OutputFile::openInPlace(const char* name, OutputKind kind,
                             const std::vector<std::FILE*>& inputs) {
    stream_ = openOutputFile(name, kind, inputs);
    return stream_ != nullptr;
}

bool OutputFile::open(const char* name, OutputKind kind, const std::vector<std::FILE*>& inputs) {
    target_ = name;
    DWORD attributes = GetFileAttributesA(name);
    if (attributes != INVALID_FILE_ATTRIBUTES) {
        if (attributes & FILE_ATTRIBUTE_DIRECTORY) return false;
        Identity target = identify(name);
        // A device is written in place; so is a read-only file, whose
        // opening fails there as it always did, and a file with other hard
        // links, which a new file would not have.
        if (target.kind != Kind::DiskFile) return openInPlace(name, kind, inputs);
        if (!mayWrite(target, inputs)) return false;
        if ((attributes & FILE_ATTRIBUTE_READONLY) || linkCount(name) > 1)
            return openInPlace(name, kind, inputs);
    }
    const char* separator;
    std::string folder = folderOf(target_, &separator);
    HANDLE handle = INVALID_HANDLE_VALUE;
    SetConsoleCtrlHandler(removeUnfinished, TRUE);
    for (int attempt = 0; attempt < 100 && handle == INVALID_HANDLE_VALUE; ++attempt) {
        unfinished_ = unfinishedName(folder, separator);
        if (unfinished_.size() >= MaxNameBytes) break;
        haveUnfinished = 0;
        memcpy(unfinishedOnSignal, unfinished_.c_str(), unfinished_.size() + 1);
        haveUnfinished = 1;
        handle = CreateFileA(unfinished_.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                             nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS) break;
    }
    int mode = kind == OutputKind::Text ? _O_TEXT : _O_BINARY;
    int fd = handle == INVALID_HANDLE_VALUE
                 ? -1
                 : _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_WRONLY | mode);
    if (fd >= 0) stream_ = _fdopen(fd, kind == OutputKind::Text ? "w" : "wb");
    if (stream_ != nullptr) return true;
    if (fd >= 0)
        _close(fd);
    else if (handle != INVALID_HANDLE_VALUE)
        CloseHandle(handle);
    if (handle != INVALID_HANDLE_VALUE) DeleteFileA(unfinished_.c_str());
    haveUnfinished = 0;
    SetConsoleCtrlHandler(removeUnfinished, FALSE);
    unfinished_.clear();
    // No new file in that folder: the output is written in place.
    return openInPlace(name, kind, inputs);
}

bool OutputFile::shares(std::FILE* other) const {
    if (stream_ == nullptr && unfinished_.empty()) return false;
    Identity x = identify(other);
    Identity y = replaces() ? identify(target_.c_str()) : identify(stream_);
    if (replaces() && y.kind == Kind::Unknown && GetFileAttributesA(target_.c_str()) ==
                                                     INVALID_FILE_ATTRIBUTES)
        return false;  // nothing there yet for `other` to write to
    if (x.kind == Kind::Unknown || y.kind == Kind::Unknown) return true;
    return sameFile(x, y);
}

bool OutputFile::commit() {
    if (stream_ == nullptr) return false;
    bool written = std::fflush(stream_) == 0 && !std::ferror(stream_);
    bool closed = std::fclose(stream_) == 0;
    stream_ = nullptr;
    if (!replaces()) return written && closed;
    bool moved = written && closed &&
                 MoveFileExA(unfinished_.c_str(), target_.c_str(),
                             MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
    if (!moved) DeleteFileA(unfinished_.c_str());
    haveUnfinished = 0;
    SetConsoleCtrlHandler(removeUnfinished, FALSE);
    unfinished_.clear();
    return moved;
}

void OutputFile::abandon() {
    if (stream_ != nullptr) std::fclose(stream_);
    stream_ = nullptr;
    if (!replaces()) return;
    DeleteFileA(unfinished_.c_str());
    haveUnfinished = 0;
    SetConsoleCtrlHandler(removeUnfinished, FALSE);
    unfinished_.clear();
}

void treatBrokenPipeAsWriteFailure() {}  // Windows has no SIGPIPE: writes fail

#else

namespace {

// The same file shows the same inode number on the same device; through an
// overlay mount it shows the same inode number on another device, so a file
// with the input's inode number, size and modification time to the
// nanosecond is taken for the input too.
bool sameFile(const struct stat& a, const struct stat& b) {
    if (a.st_ino != b.st_ino) return false;
    if (a.st_dev == b.st_dev) return true;
    return a.st_size == b.st_size && a.st_mtim.tv_sec == b.st_mtim.tv_sec &&
           a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

// Whether writing to `target` could destroy the text of an input. A
// character device holds no text; anything that cannot be compared is
// refused.
bool mayWrite(const struct stat& target, const std::vector<std::FILE*>& inputs) {
    if (S_ISCHR(target.st_mode)) return true;
    for (std::FILE* input : inputs) {
        struct stat source;
        if (fstat(fileno(input), &source) != 0 || sameFile(source, target)) return false;
    }
    return true;
}

bool sharesFile(const struct stat& a, const struct stat& b) {
    if (S_ISCHR(a.st_mode) || S_ISCHR(b.st_mode)) return false;
    return sameFile(a, b);
}

std::string folderOf(const std::string& name) {
    std::size_t cut = name.rfind('/');
    if (cut == std::string::npos) return ".";
    return cut == 0 ? "/" : name.substr(0, cut);
}

// The file that `name` ends at through its symbolic links, which may not
// exist yet (a link to a file still to be made). A link that cannot be
// read, or a loop, leaves the name where it got to; opening it then fails.
std::string followLinks(const char* name) {
    std::string path = name;
    for (int hop = 0; hop < 40; ++hop) {
        struct stat info;
        if (lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
        char link[MaxNameBytes];
        ssize_t got = readlink(path.c_str(), link, sizeof link);
        if (got <= 0 || static_cast<std::size_t>(got) == sizeof link) return path;
        std::string to(link, static_cast<std::size_t>(got));
        path = to[0] == '/' ? to : folderOf(path) + "/" + to;
    }
    return path;
}

constexpr int CaughtSignals[] = {SIGHUP, SIGINT, SIGTERM};
struct sigaction previousActions[std::size(CaughtSignals)];

// Removes the unfinished output and ends plor by the signal, as it would
// have ended without the handler: SA_RESETHAND has put the default back.
void removeUnfinished(int signal) {
    if (haveUnfinished) unlink(unfinishedOnSignal);
    raise(signal);
}

sigset_t caughtSet() {
    sigset_t set;
    sigemptyset(&set);
    for (int signal : CaughtSignals) sigaddset(&set, signal);
    return set;
}

// Handles the caught signals while an unfinished output exists; a signal
// that was ignored when plor started (as under nohup) stays ignored.
void catchSignals() {
    struct sigaction action {};
    action.sa_handler = removeUnfinished;
    action.sa_mask = caughtSet();
    action.sa_flags = static_cast<int>(SA_RESETHAND);
    for (std::size_t k = 0; k < std::size(CaughtSignals); ++k) {
        sigaction(CaughtSignals[k], nullptr, &previousActions[k]);
        if (previousActions[k].sa_handler != SIG_IGN) sigaction(CaughtSignals[k], &action, nullptr);
    }
}

void releaseSignals() {
    for (std::size_t k = 0; k < std::size(CaughtSignals); ++k)
        sigaction(CaughtSignals[k], &previousActions[k], nullptr);
}

// Creates the new file for `target` in its folder, recorded for the signal
// handler before it exists. -1 when no new file can be made there.
int createUnfinished(const std::string& target, std::string& unfinished) {
    const std::string folder = folderOf(target);
    sigset_t caught = caughtSet(), before;
    sigprocmask(SIG_BLOCK, &caught, &before);
    catchSignals();
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        unfinished = unfinishedName(folder, "/");
        if (unfinished.size() >= MaxNameBytes) break;
        std::memcpy(unfinishedOnSignal, unfinished.c_str(), unfinished.size() + 1);
        haveUnfinished = 1;
        fd = ::open(unfinished.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        haveUnfinished = fd >= 0;
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) {
        unfinished.clear();
        releaseSignals();
    }
    sigprocmask(SIG_SETMASK, &before, nullptr);
    return fd;
}

// Forgets the new file, once it is renamed or removed.
void forgetUnfinished(std::string& unfinished) {
    haveUnfinished = 0;
    releaseSignals();
    unfinished.clear();
}

}  // namespace

bool guardStandardStreams() {
    for (int fd = 0; fd <= 2; ++fd) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        closedAtStart[fd] = true;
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

bool sharesFile(std::FILE* a, std::FILE* b) {
    struct stat x, y;
    if (fstat(fileno(a), &x) != 0 || fstat(fileno(b), &y) != 0) return true;
    return sharesFile(x, y);
}

bool isTerminal(std::FILE* stream) { return isatty(fileno(stream)) == 1; }

bool isDiskFile(std::FILE* stream) {
    struct stat info;
    return fstat(fileno(stream), &info) == 0 && S_ISREG(info.st_mode);
}

std::FILE* openInput(const char* name) {
    std::FILE* input = isStandardStream(name) ? stdin : std::fopen(name, "rb");
    if (input == nullptr || (input == stdin && closedStandardStream(stdin))) return nullptr;
    struct stat info;
    if (fstat(fileno(input), &info) != 0 || S_ISDIR(info.st_mode)) {
        std::fclose(input);
        return nullptr;
    }
    return input;
}

std::FILE* openConsole() { return std::fopen("/dev/tty", "w"); }

bool namesStandardOutput(const char* name) {
    if (isStandardStream(name)) return true;
    struct stat target, out;
    return stat(name, &target) == 0 && fstat(STDOUT_FILENO, &out) == 0 &&
           !S_ISCHR(target.st_mode) && sameFile(target, out);
}

std::FILE* useStandardOutput(OutputKind, const std::vector<std::FILE*>& inputs) {
    struct stat out;
    if (closedStandardStream(stdout) || fstat(STDOUT_FILENO, &out) != 0 || !mayWrite(out, inputs))
        return nullptr;
    return stdout;
}

std::FILE* openOutputFile(const char* name, OutputKind, const std::vector<std::FILE*>& inputs) {
    int fd = open(name, O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) return nullptr;
    struct stat target;
    bool usable = fstat(fd, &target) == 0 && mayWrite(target, inputs) &&
                  (!S_ISREG(target.st_mode) || ftruncate(fd, 0) == 0);
    std::FILE* file = usable ? fdopen(fd, "w") : nullptr;
    if (file == nullptr) close(fd);
    return file;
}

bool OutputFile::openInPlace(const char* name, OutputKind kind,
                             const std::vector<std::FILE*>& inputs) {
    stream_ = openOutputFile(name, kind, inputs);
    return stream_ != nullptr;
}

namespace {

// Whether a new file can stand for the old file `old`: one that plor may
// not write keeps its refusal, and a file with other hard links would lose
// them, so both are opened in place instead.
bool replaceable(const std::string& target, const struct stat& old) {
    return old.st_nlink == 1 && faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) == 0;
}

// Gives the new file `fd` the old file's owner, group and mode. False when
// the owner cannot be kept (only root may give a file away): the old file
// is then written in place, as it is, rather than taken over.
bool takeOver(int fd, const struct stat& old) {
    struct stat made;
    if (fstat(fd, &made) != 0) return false;
    if ((made.st_uid != old.st_uid || made.st_gid != old.st_gid) &&
        fchown(fd, old.st_uid, old.st_gid) != 0)
        return false;
    return fchmod(fd, old.st_mode & 07777) == 0;
}

}  // namespace

bool OutputFile::open(const char* name, OutputKind kind, const std::vector<std::FILE*>& inputs) {
    target_ = followLinks(name);
    struct stat old;
    bool exists = stat(target_.c_str(), &old) == 0;
    if (!exists && errno != ENOENT) return openInPlace(name, kind, inputs);
    if (exists) {
        if (S_ISDIR(old.st_mode)) return false;
        if (!S_ISREG(old.st_mode)) return openInPlace(name, kind, inputs);
        if (!mayWrite(old, inputs)) return false;
        if (!replaceable(target_, old)) return openInPlace(name, kind, inputs);
    }
    int fd = createUnfinished(target_, unfinished_);
    if (fd < 0) return openInPlace(name, kind, inputs);
    if (!exists || takeOver(fd, old)) stream_ = fdopen(fd, "w");
    if (stream_ != nullptr) return true;
    close(fd);
    unlink(unfinished_.c_str());
    forgetUnfinished(unfinished_);
    return openInPlace(name, kind, inputs);
}

bool OutputFile::shares(std::FILE* other) const {
    if (stream_ == nullptr) return false;
    struct stat theirs, ours;
    if (fstat(fileno(other), &theirs) != 0) return true;
    if (!replaces()) return fstat(fileno(stream_), &ours) != 0 || sharesFile(theirs, ours);
    if (stat(target_.c_str(), &ours) != 0) return errno != ENOENT;
    return sharesFile(theirs, ours);
}

bool OutputFile::commit() {
    if (stream_ == nullptr) return false;
    // The file is not synced before the rename: as for gzip and sed -i,
    // surviving a crash of the system is the system's part (ext4 and btrfs
    // flush a file renamed over another), and a sync would double the time
    // a recording takes.
    bool written = std::fflush(stream_) == 0 && !std::ferror(stream_);
    bool closed = std::fclose(stream_) == 0;
    stream_ = nullptr;
    if (!replaces()) return written && closed;
    bool moved = written && closed && std::rename(unfinished_.c_str(), target_.c_str()) == 0;
    if (!moved) unlink(unfinished_.c_str());
    forgetUnfinished(unfinished_);
    return moved;
}

void OutputFile::abandon() {
    if (stream_ != nullptr) std::fclose(stream_);
    stream_ = nullptr;
    if (!replaces()) return;
    unlink(unfinished_.c_str());
    forgetUnfinished(unfinished_);
}

void treatBrokenPipeAsWriteFailure() { std::signal(SIGPIPE, SIG_IGN); }

#endif

}  // namespace plor
