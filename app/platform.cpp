// The inputs, the console and the output files, for each system plor runs on.
//
// An output file is opened without emptying it first, compared with every
// open input, and only then emptied, so that no name, link, mount or path
// that leads to an input can make plor destroy the text it is reading.
#include "app/platform.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <csignal>
#include <cstring>

#include <unistd.h>
#endif

namespace plor {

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

Identity identify(std::FILE* file) {
    return identify(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file))));
}

bool sameFile(const Identity& a, const Identity& b) {
    return a.kind == Kind::DiskFile && b.kind == Kind::DiskFile && a.volume == b.volume &&
           memcmp(a.id, b.id, sizeof a.id) == 0;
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

}  // namespace

std::FILE* openInput(const char* name) {
    if (name[0] == '-' && name[1] == '\0') {
        _setmode(_fileno(stdin), _O_BINARY);
        return stdin;
    }
    return std::fopen(name, "rb");
}

std::FILE* openConsole() { return std::fopen("CON", "w"); }

bool namesStandardOutput(const char* name) {
    if (name[0] == '-' && name[1] == '\0') return true;
    HANDLE handle = CreateFileA(name, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return false;
    bool same = sameFile(identify(handle), identify(GetStdHandle(STD_OUTPUT_HANDLE)));
    CloseHandle(handle);
    return same;
}

std::FILE* useStandardOutput(OutputKind kind, const std::vector<std::FILE*>& inputs) {
    if (!mayWrite(identify(stdout), inputs)) return nullptr;
    if (kind == OutputKind::Binary) _setmode(_fileno(stdout), _O_BINARY);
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

}  // namespace

std::FILE* openInput(const char* name) {
    std::FILE* input = name[0] == '-' && name[1] == '\0' ? stdin : std::fopen(name, "rb");
    if (input == nullptr) return nullptr;
    struct stat info;
    if (fstat(fileno(input), &info) != 0 || S_ISDIR(info.st_mode)) {
        std::fclose(input);
        return nullptr;
    }
    return input;
}

std::FILE* openConsole() { return std::fopen("/dev/tty", "w"); }

bool namesStandardOutput(const char* name) {
    if (name[0] == '-' && name[1] == '\0') return true;
    struct stat target, out;
    return stat(name, &target) == 0 && fstat(STDOUT_FILENO, &out) == 0 &&
           !S_ISCHR(target.st_mode) && target.st_dev == out.st_dev && target.st_ino == out.st_ino;
}

std::FILE* useStandardOutput(OutputKind, const std::vector<std::FILE*>& inputs) {
    struct stat out;
    if (fstat(STDOUT_FILENO, &out) != 0 || !mayWrite(out, inputs)) return nullptr;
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

void treatBrokenPipeAsWriteFailure() { std::signal(SIGPIPE, SIG_IGN); }

#endif

bool standardErrorIsTerminal() {
#ifdef _WIN32
    return _isatty(_fileno(stderr)) != 0;
#else
    return isatty(STDERR_FILENO) != 0;
#endif
}

}  // namespace plor
