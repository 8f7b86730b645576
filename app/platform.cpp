// The input, the console and the report file, for each system plor runs on.
//
// The report file is opened without emptying it first, compared with the
// open input, and only then emptied, so that no name, link or path that
// leads to the input can make plor destroy the text it is reading.
#include "app/platform.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace plor {

#ifdef _WIN32

namespace {

// Windows gives every file the inode 0, so a file is known by its volume and
// its index on that volume instead.
bool identify(int fd, BY_HANDLE_FILE_INFORMATION& info) {
    auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
    return handle != INVALID_HANDLE_VALUE && GetFileInformationByHandle(handle, &info) != 0;
}

bool sameFile(const BY_HANDLE_FILE_INFORMATION& a, const BY_HANDLE_FILE_INFORMATION& b) {
    return a.dwVolumeSerialNumber == b.dwVolumeSerialNumber &&
           a.nFileIndexHigh == b.nFileIndexHigh && a.nFileIndexLow == b.nFileIndexLow;
}

}  // namespace

std::FILE* openInput(const char* name) { return std::fopen(name, "rb"); }

std::FILE* openConsole() { return std::fopen("CON", "w"); }

std::FILE* openReportFile(const char* name, std::FILE* input) {
    BY_HANDLE_FILE_INFORMATION source;
    if (!identify(_fileno(input), source)) return nullptr;

    int fd = _open(name, _O_WRONLY | _O_CREAT | _O_TEXT, _S_IREAD | _S_IWRITE);
    if (fd < 0) return nullptr;
    BY_HANDLE_FILE_INFORMATION target;
    // A device such as NUL has no file identity and nothing to lose.
    bool isFile = identify(fd, target);
    bool usable = !(isFile && sameFile(source, target)) && (!isFile || _chsize(fd, 0) == 0);
    std::FILE* file = usable ? _fdopen(fd, "w") : nullptr;
    if (file == nullptr) _close(fd);
    return file;
}

#else

std::FILE* openInput(const char* name) {
    std::FILE* input = std::fopen(name, "rb");
    if (input == nullptr) return nullptr;
    struct stat info;
    if (fstat(fileno(input), &info) != 0 || S_ISDIR(info.st_mode)) {
        std::fclose(input);
        return nullptr;
    }
    return input;
}

std::FILE* openConsole() { return std::fopen("/dev/tty", "w"); }

std::FILE* openReportFile(const char* name, std::FILE* input) {
    struct stat source;
    if (fstat(fileno(input), &source) != 0) return nullptr;

    int fd = open(name, O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) return nullptr;
    struct stat target;
    bool usable = fstat(fd, &target) == 0 &&
                  !(target.st_dev == source.st_dev && target.st_ino == source.st_ino) &&
                  (!S_ISREG(target.st_mode) || ftruncate(fd, 0) == 0);
    std::FILE* file = usable ? fdopen(fd, "w") : nullptr;
    if (file == nullptr) close(fd);
    return file;
}

#endif

}  // namespace plor
