// Starting plor as a child process, with or without a pseudo-terminal.
#include "support/run_plor.hpp"

#include <fcntl.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>

#ifndef PLOR_EXECUTABLE
#error "PLOR_EXECUTABLE must name the plor binary under test"
#endif

namespace plor::test {
namespace {

std::string readAll(int fd) {
    std::string text;
    char buffer[4096];
    for (;;) {
        ssize_t got = read(fd, buffer, sizeof buffer);
        if (got > 0) {
            text.append(buffer, static_cast<std::size_t>(got));
            continue;
        }
        if (got < 0 && errno == EINTR) continue;
        // A pseudo-terminal's master ends with EIO once the child has gone.
        return text;
    }
}

[[noreturn]] void execPlor(const std::vector<std::string>& arguments, const std::string& directory,
                           int standardOutput) {
    if (chdir(directory.c_str()) != 0) _exit(126);
    dup2(standardOutput, STDOUT_FILENO);
    int nothing = open("/dev/null", O_RDONLY);
    dup2(nothing, STDIN_FILENO);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>("plor"));
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(PLOR_EXECUTABLE, argv.data());
    _exit(127);
}

int waitFor(pid_t child) {
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

Outcome runPlor(const std::vector<std::string>& arguments, const std::string& directory,
                Console console, StandardOutput standardOutput) {
    int out[2];
    if (pipe(out) != 0) std::abort();
    if (standardOutput == StandardOutput::Full) {
        close(out[1]);
        out[1] = open("/dev/full", O_WRONLY);
    }

    Outcome outcome;
    pid_t child;
    int master = -1;
    if (console != Console::Absent) {
        // Output post-processing off, so that the terminal passes line ends
        // through as plor wrote them.
        termios settings{};
        cfmakeraw(&settings);
        settings.c_oflag &= static_cast<tcflag_t>(~OPOST);
        child = forkpty(&master, nullptr, &settings, nullptr);
    } else {
        child = fork();
        if (child == 0) setsid();
    }
    if (child < 0) std::abort();
    if (child == 0) {
        close(out[0]);
        // A hang-up must show as failed writes, not end plor at once.
        if (console == Console::HungUp) std::signal(SIGHUP, SIG_IGN);
        execPlor(arguments, directory, out[1]);
    }

    close(out[1]);
    if (console == Console::HungUp) {
        // Once the first bytes arrive plor has the console open; closing
        // the master side hangs it up, and every later write fails.
        char first[64];
        while (read(master, first, sizeof first) < 0 && errno == EINTR) {
        }
        close(master);
    } else if (master >= 0) {
        outcome.console = readAll(master);
        close(master);
    }
    outcome.standardOutput = readAll(out[0]);
    close(out[0]);
    outcome.exitStatus = waitFor(child);
    return outcome;
}

}  // namespace plor::test
