// The output files on Linux and the other POSIX systems.
//
// An existing output is opened first and what was opened is then found from
// the descriptor, so that the kernel's own following of the links decides
// which file the output is for. An existing regular file is replaced by a
// new file renamed over it once the run's outputs are all complete, so that
// a failure or a signal part-way leaves it as it was; a device or pipe,
// which has no old contents to keep, is written in place.
#include "app/platform.hpp"

#include "app/new_files.hpp"
#include "app/platform_posix.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace plor {

using namespace posix;

namespace {

// Reserves the room for `size` bytes in the file open on `fd`, without
// changing its length or its text: false, with errno, when the disk or the
// quota has not the room. A file system that reserves nothing ahead is
// written as it comes.
bool reserveRoom(int fd, off_t size) {
#ifdef FALLOC_FL_KEEP_SIZE
    if (size > 0 && fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, size) != 0)
        return errno == EOPNOTSUPP || errno == ENOSYS || errno == EINTR;
#else
    (void)fd;
    (void)size;
#endif
    return true;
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
    if (!path.empty() && path[0] == '/' && stat(path.c_str(), &found) == 0 && isOpened(found)) return path;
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
            // A file with other hard links would lose them to a new file
            // renamed over it: its new file is copied into it instead.
            copiesBack_ = info.st_nlink > 1;
            target_ = pathOfDescriptor(fd, name, info);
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
    if (copiesBack_) {
        // Only a carrier, which the old file's inode takes the text from:
        // its owner is no matter, but were it kept after a failed copy it
        // should be read by no one the old file is hidden from.
        given = fchmod(fd, mode_ & 0700) == 0;
    } else if (existed_) {
        struct stat made, old = identity_.info;
        given = fstat(fd, &made) == 0 &&
                ((made.st_uid == old.st_uid && made.st_gid == old.st_gid) || fchown(fd, old.st_uid, old.st_gid) == 0) &&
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

bool OutputFile::prepare() {
    if (!copiesBack_ || slot_ < 0) return true;
    struct stat made;
    if (stat(made_.c_str(), &made) != 0) return false;
    if (found_ < 0) found_ = ::open(target_.c_str(), O_WRONLY | O_CLOEXEC);
    return found_ >= 0 && reserveRoom(found_, made.st_size);
}

// The finished new file copied into the old file's own inode, which keeps
// its other links, owner and mode: the one step of a commit that cannot be
// atomic, made as safe as it can be. prepare has reserved the room, so that
// a full disk or a quota refused it before any old file changed; the text
// is written over the old one from its start and cut to its length only
// after, so that no moment leaves the file empty; the caught signals are
// held until it is done; and should a write still fail (an I/O error), the
// whole output stays in the new file, which keptAt() then names.
bool OutputFile::copyIntoPlace() {
    const int from = ::open(made_.c_str(), O_RDONLY | O_CLOEXEC);
    const int to = found_ >= 0 ? found_ : ::open(target_.c_str(), O_WRONLY | O_CLOEXEC);
    found_ = -1;
    struct stat made;
    bool copied = from >= 0 && to >= 0 && fstat(from, &made) == 0;
    bool touched = false;
    if (copied) {
        SignalsHeld held;
        char block[65536];
        for (off_t at = 0; copied;) {
            const ssize_t got = ::read(from, block, sizeof block);
            if (got <= 0) {
                copied = got == 0;
                break;
            }
            for (ssize_t done = 0; copied && done < got;) {
                const ssize_t put = ::pwrite(to, block + done, static_cast<std::size_t>(got - done), at);
                copied = put > 0;
                if (copied) {
                    touched = true;
                    done += put;
                    at += put;
                }
            }
        }
        if (copied && ftruncate(to, made.st_size) != 0) copied = false;
    }
    int why = errno;
    if (to >= 0 && ::close(to) != 0 && copied) {
        copied = false;
        why = errno;
    }
    if (from >= 0) ::close(from);
    if (!copied && touched) {
        // The old text is gone in part; the new one must not go with it.
        kept_ = made_;
        releaseNewFileSlot(slot_);
        slot_ = -1;
    }
    errno = copied ? 0 : why;
    return copied;
}

bool OutputFile::publish() {
    if (!replaces()) return true;
    bool moved;
    if (copiesBack_) {
        moved = copyIntoPlace();
    } else {
        const bool renamed = std::rename(made_.c_str(), target_.c_str()) == 0;
        moved = renamed;
        // An old file that was opened for writing can take the text in place
        // (a bind-mounted file gives EBUSY; a folder with the sticky bit, EPERM).
        if (!renamed && existed_) moved = copyIntoPlace();
        if (renamed) {
            // Renamed, the new file's name is the target's: a signal must not
            // remove it now.
            releaseNewFileSlot(slot_);
            slot_ = -1;
        }
    }
    const int why = errno;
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

}  // namespace plor
