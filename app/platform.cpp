// The console and the report file, for each system plor runs on.
#include "app/platform.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plor {

std::FILE* openConsole() { return std::fopen("/dev/tty", "w"); }

std::FILE* openReportFile(const char* name, std::FILE* input) {
    struct stat source;
    if (fstat(fileno(input), &source) != 0) return nullptr;

    // Open without emptying first: only once the file is known not to be the
    // input may it lose its contents.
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

}  // namespace plor
