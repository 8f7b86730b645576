// The standard streams, the inputs, the console and the output files on
// Windows.
//
// Files are told apart by what was opened (the volume and file identity of
// a handle), never by reading a name again. An existing output is opened
// first and its final path, its links followed, is found from the handle,
// so that the new file replaces the file a link leads to and the link stays.
#include "app/platform.hpp"

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <cerrno>
#include <cstring>
#include <ctime>

namespace plor {

namespace {

// Which of descriptors 0, 1 and 2 guardStandardStreams found closed.
bool closedAtStart[3] = {};

bool closedStandardStream(std::FILE* stream) {
    int fd = _fileno(stream);
    return fd >= 0 && fd <= 2 && closedAtStart[fd];
}

// A disk file is known by its volume and its 128-bit identity where the file
// system gives one (the 64-bit index is not unique on every file system),
// else by its 64-bit index. Devices and pipes hold no text to destroy.
FileIdentity identityOf(HANDLE handle) {
    FileIdentity identity;
    if (handle == INVALID_HANDLE_VALUE || handle == nullptr) return identity;
    DWORD type = GetFileType(handle);
    if (type != FILE_TYPE_DISK) {
        if (type != FILE_TYPE_UNKNOWN || GetLastError() == NO_ERROR) identity.kind = FileIdentity::Device;
        return identity;
    }
    FILE_ID_INFO extended;
    if (GetFileInformationByHandleEx(handle, FileIdInfo, &extended, sizeof extended)) {
        identity.kind = FileIdentity::File;
        identity.volume = extended.VolumeSerialNumber;
        static_assert(sizeof extended.FileId == sizeof identity.id);
        memcpy(identity.id, &extended.FileId, sizeof identity.id);
        return identity;
    }
    BY_HANDLE_FILE_INFORMATION info;
    if (GetFileInformationByHandle(handle, &info)) {
        identity.kind = FileIdentity::File;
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

bool unknownId(const FileIdentity& a) {
    static const unsigned char None[sizeof a.id] = {};
    return memcmp(a.id, None, sizeof a.id) == 0;
}

std::string fullPath(const char* name) {
    char path[MAX_PATH * 4];
    DWORD got = GetFullPathNameA(name, sizeof path, path, nullptr);
    if (got == 0 || got >= sizeof path) return name;
    return path;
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

// A name for a new file in `folder` that no file is likely to have: the
// process, the time and a count. Creating it exclusively makes sure.
std::string newFileName(const std::string& folder, const char* separator) {
    static unsigned count = 0;
    unsigned long long mix = static_cast<unsigned long long>(std::time(nullptr)) * 2654435761u;
    mix ^= static_cast<unsigned long long>(std::clock()) << 20;
    mix ^= GetCurrentProcessId();
    mix += ++count * 0x9E3779B97F4A7C15ull;
    static constexpr char Digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    std::string name = folder + separator + ".plor-";
    for (int k = 0; k < 8; ++k, mix /= 36) name += Digits[mix % 36];
    return name;
}

// The new files that Ctrl-C, Ctrl-Break or a closing console must remove,
// one slot an output, each name written before its slot is marked.
constexpr int MaxNewFiles = 8;
constexpr std::size_t MaxNameBytes = 4096;
char newFileOnSignal[MaxNewFiles][MaxNameBytes];
volatile LONG haveNewFile[MaxNewFiles] = {};

// These end plor in another thread once this returns: the new files go
// first. They were opened for sharing deletion, so they are gone as the
// process ends.
BOOL WINAPI removeNewFiles(DWORD) {
    for (int k = 0; k < MaxNewFiles; ++k)
        if (haveNewFile[k]) DeleteFileA(newFileOnSignal[k]);
    return FALSE;
}

int claimSlot(const std::string& name) {
    if (name.size() >= MaxNameBytes) return -1;
    static bool handled = false;
    if (!handled) handled = SetConsoleCtrlHandler(removeNewFiles, TRUE) != 0;
    for (int k = 0; k < MaxNewFiles; ++k) {
        if (haveNewFile[k]) continue;
        memcpy(newFileOnSignal[k], name.c_str(), name.size() + 1);
        haveNewFile[k] = 1;
        return k;
    }
    return -1;
}

// The path of the file open on `handle`, its links followed, as a DOS path
// that MoveFileEx takes; empty when it cannot be found.
std::string finalPath(HANDLE handle) {
    char path[MAX_PATH * 4];
    DWORD got = GetFinalPathNameByHandleA(handle, path, sizeof path, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (got == 0 || got >= sizeof path) return "";
    return path;
}

}  // namespace

bool wasClosedAtStart(std::FILE* stream) { return closedStandardStream(stream); }

// The Windows heap gives large blocks back as they are freed.
void settleLargeBlocks() {}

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

FileIdentity identityOf(std::FILE* stream) { return identityOf(handleOf(stream)); }

// A handle handed over as a standard stream shows the file's identity with
// volume serial 0 on some systems (wine does so): a volume that is not
// known, not another volume. The identities that both handles tell are
// compared, and where neither tells anything the files are taken for one.
bool sameFile(const FileIdentity& a, const FileIdentity& b) {
    if (a.kind == FileIdentity::None || b.kind == FileIdentity::None) return true;
    if (a.kind != b.kind || a.kind == FileIdentity::Device) return false;
    if (a.kind == FileIdentity::NotYetMade) return _stricmp(a.path.c_str(), b.path.c_str()) == 0;
    if (unknownId(a) || unknownId(b)) return true;
    if (a.volume != 0 && b.volume != 0 && a.volume != b.volume) return false;
    return memcmp(a.id, b.id, sizeof a.id) == 0;
}

bool sharesFile(std::FILE* a, std::FILE* b) {
    if (handleOf(a) == handleOf(b)) return true;
    return sameFile(identityOf(a), identityOf(b));
}

bool isTerminal(std::FILE* stream) {
    DWORD mode;
    return GetConsoleMode(handleOf(stream), &mode) != 0;
}

// Names are read without case, and a device's name ("NUL", "nul") is the
// same wherever it is typed.
bool sameName(const char* a, const char* b) { return _stricmp(fullPath(a).c_str(), fullPath(b).c_str()) == 0; }

bool isDiskFile(std::FILE* stream) { return GetFileType(handleOf(stream)) == FILE_TYPE_DISK; }

std::FILE* openInput(const char* name) {
    if (isStandardStream(name)) {
        if (closedStandardStream(stdin)) {
            errno = EBADF;
            return nullptr;
        }
        _setmode(_fileno(stdin), _O_BINARY);
        return stdin;
    }
    return std::fopen(name, "rb");
}

std::FILE* openConsole() { return std::fopen("CON", "w"); }

bool namesStandardOutput(const char* name) {
    if (isStandardStream(name)) return true;
    HANDLE handle = CreateFileA(name, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return false;
    FileIdentity target = identityOf(handle);
    CloseHandle(handle);
    return target.kind == FileIdentity::File && sameFile(target, identityOf(stdout));
}

void prepareStandardOutput(OutputKind kind) {
    if (kind != OutputKind::Text) _setmode(_fileno(stdout), _O_BINARY);
}

namespace {

// The error number that tells, as on POSIX systems, why a name would not
// open, for the reason the message gives.
int errnoOf(DWORD error) {
    switch (error) {
        case ERROR_ACCESS_DENIED:
        case ERROR_SHARING_VIOLATION: return EACCES;
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_NAME:
        case ERROR_BAD_PATHNAME: return ENOENT;
        case ERROR_TOO_MANY_OPEN_FILES: return EMFILE;
        case ERROR_WRITE_PROTECT: return EROFS;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL: return ENOSPC;
        default: return EIO;
    }
}

}  // namespace

bool OutputFile::find(const char* name) {
    name_ = name;
    DWORD attributes = GetFileAttributesA(name);
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        errno = EISDIR;
        return false;
    }
    HANDLE handle = CreateFileA(name, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle != INVALID_HANDLE_VALUE) {
        found_ = handle;
        identity_ = identityOf(handle);
        if (identity_.kind == FileIdentity::File) {
            existed_ = true;
            BY_HANDLE_FILE_INFORMATION info;
            // A file with other hard links would lose them to a new file.
            if (GetFileInformationByHandle(handle, &info) && info.nNumberOfLinks == 1) target_ = finalPath(handle);
        }
        return true;
    }
    DWORD error = GetLastError();
    if (error != ERROR_FILE_NOT_FOUND) {
        errno = errnoOf(error);
        return false;
    }
    target_ = name;
    identity_.kind = FileIdentity::NotYetMade;
    identity_.path = fullPath(name);
    return true;
}

bool OutputFile::open(OutputKind kind) {
    const bool replaceable = identity_.kind == FileIdentity::NotYetMade || !target_.empty();
    if (replaceable && makeNewFile(kind)) return true;
    return openInPlace(kind);
}

bool OutputFile::makeNewFile(OutputKind kind) {
    const char* separator;
    std::string folder = folderOf(target_, &separator);
    HANDLE handle = INVALID_HANDLE_VALUE;
    for (int attempt = 0; attempt < 100 && handle == INVALID_HANDLE_VALUE; ++attempt) {
        made_ = newFileName(folder, separator);
        slot_ = claimSlot(made_);
        if (slot_ < 0) break;
        handle = CreateFileA(made_.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle == INVALID_HANDLE_VALUE) {
            haveNewFile[slot_] = 0;
            slot_ = -1;
            if (GetLastError() != ERROR_FILE_EXISTS) break;
        }
    }
    if (handle == INVALID_HANDLE_VALUE) {
        made_.clear();
        return false;
    }
    int mode = kind == OutputKind::Text ? _O_TEXT : _O_BINARY;
    int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_WRONLY | mode);
    if (fd >= 0) stream_ = _fdopen(fd, kind == OutputKind::Text ? "w" : "wb");
    if (stream_ != nullptr) return true;
    if (fd >= 0)
        _close(fd);
    else
        CloseHandle(handle);
    DeleteFileA(made_.c_str());
    forget();
    return false;
}

bool OutputFile::openInPlace(OutputKind kind) {
    if (found_ == nullptr) {
        HANDLE handle = CreateFileA(name_.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle == INVALID_HANDLE_VALUE) {
            errno = EACCES;
            return false;
        }
        found_ = handle;
    }
    HANDLE handle = static_cast<HANDLE>(found_);
    if (GetFileType(handle) == FILE_TYPE_DISK && !SetEndOfFile(handle)) return false;
    int mode = kind == OutputKind::Text ? _O_TEXT : _O_BINARY;
    int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_WRONLY | mode);
    if (fd < 0) return false;
    found_ = nullptr;
    stream_ = _fdopen(fd, kind == OutputKind::Text ? "w" : "wb");
    if (stream_ == nullptr) _close(fd);
    return stream_ != nullptr;
}

bool OutputFile::finish() {
    if (stream_ == nullptr) return false;
    bool written = std::fflush(stream_) == 0 && !std::ferror(stream_);
    if (std::fclose(stream_) != 0) written = false;
    stream_ = nullptr;
    return written;
}

bool OutputFile::copyIntoPlace() { return false; }

// Here a file with other hard links is still written in place (find), so
// no output is copied back.
bool OutputFile::prepare() { return true; }

bool OutputFile::publish() {
    if (!replaces()) return true;
    // The handle that found the old file would keep it from being replaced.
    if (found_ != nullptr) CloseHandle(static_cast<HANDLE>(found_));
    found_ = nullptr;
    const bool moved =
        MoveFileExA(made_.c_str(), target_.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
    if (moved) {
        haveNewFile[slot_] = 0;
        slot_ = -1;
    } else {
        errno = EACCES;
    }
    abandon();
    if (!moved) errno = EACCES;
    return moved;
}

void OutputFile::forget() {
    if (slot_ >= 0) haveNewFile[slot_] = 0;
    slot_ = -1;
    made_.clear();
}

void OutputFile::abandon() {
    if (stream_ != nullptr) std::fclose(stream_);
    stream_ = nullptr;
    if (found_ != nullptr) CloseHandle(static_cast<HANDLE>(found_));
    found_ = nullptr;
    if (slot_ >= 0) DeleteFileA(made_.c_str());
    forget();
}

void treatWriteSignalsAsFailures() {}  // Windows has neither signal: writes fail

}  // namespace plor
