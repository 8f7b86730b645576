// Starting plor as a child process, with or without a pseudo-terminal, and
// collecting its streams with poll so that no pipe can fill and block it.
#include "support/run_plor.hpp"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>

#ifndef PLOR_EXECUTABLE
#error "PLOR_EXECUTABLE must name the plor binary under test"
#endif

namespace plor::test {
namespace {

struct Pipe {
    int read = -1, write = -1;
    Pipe() {
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0) std::abort();
        read = fds[0];
        write = fds[1];
    }
};

// The command line and the environment of a run, made before the fork:
// between fork and exec the child may only make system calls, since another
// thread of the tests may have held the allocator's lock when it forked.
struct Command {
    std::string plor = PLOR_EXECUTABLE;
    std::vector<char*> argv;
    std::vector<std::string> settings;
    std::vector<char*> envp;

    explicit Command(const Run& run) {
        for (const std::string& w : run.wrapper) argv.push_back(const_cast<char*>(w.c_str()));
        argv.push_back(run.wrapper.empty() ? const_cast<char*>("plor") : plor.data());
        for (const std::string& a : run.arguments) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        // The run's settings replace those of the same name.
        settings = run.environment;
        for (char** variable = environ; *variable != nullptr; ++variable) {
            std::string setting = *variable;
            std::string name = setting.substr(0, setting.find('=') + 1);
            bool replaced = false;
            for (const std::string& own : run.environment) replaced |= own.rfind(name, 0) == 0;
            if (!replaced) settings.push_back(setting);
        }
        for (std::string& setting : settings) envp.push_back(setting.data());
        envp.push_back(nullptr);
    }
};

[[noreturn]] void execPlor(const Run& run, Command& command, const std::string& directory, int in, int out, int err) {
    if (chdir(directory.c_str()) != 0) _exit(126);
    // The console stays open in plor beside the redirected streams: a
    // pseudo-terminal with no slave open reads as hung up.
    if (run.console != Console::Absent && dup(STDERR_FILENO) < 0) _exit(126);
    if (!run.typed) dup2(in, STDIN_FILENO);
    dup2(out, STDOUT_FILENO);
    dup2(err, STDERR_FILENO);
    if (run.wrapper.empty())
        execve(command.plor.c_str(), command.argv.data(), command.envp.data());
    else
        execvpe(command.argv[0], command.argv.data(), command.envp.data());
    _exit(127);
}

// Reads every stream until each has ended, writing the standard input as
// plor takes it. A pseudo-terminal's master ends with EIO once the child
// has gone; a hung-up console is closed after its first bytes.
void collect(const Run& run, pid_t child, int master, int out, int err, int in, Outcome& outcome) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(run.timeoutSeconds);
    struct Stream {
        int fd;
        std::string* text;
    } streams[] = {{master, &outcome.console}, {out, &outcome.standardOutput}, {err, &outcome.standardError}};
    std::size_t written = 0;
    const std::string input = run.standardInput.value_or("");
    for (;;) {
        pollfd fds[4];
        nfds_t n = 0;
        for (const Stream& s : streams)
            if (s.fd >= 0) fds[n++] = {s.fd, POLLIN, 0};
        if (in >= 0) fds[n++] = {in, POLLOUT, 0};
        if (n == 0) return;
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 && !outcome.timedOut) {
            outcome.timedOut = true;
            kill(child, SIGKILL);
        }
        int ready = poll(fds, n, outcome.timedOut ? 1000 : static_cast<int>(left.count()));
        if (ready < 0) {
            if (errno == EINTR) continue;
            std::abort();
        }
        for (nfds_t k = 0; k < n; ++k) {
            if (fds[k].revents == 0) continue;
            if (fds[k].fd == in) {
                ssize_t put = write(in, input.data() + written, input.size() - written);
                if (put > 0) written += static_cast<std::size_t>(put);
                if (put < 0 && errno == EAGAIN) continue;
                if (put < 0 || written == input.size()) {
                    close(in);
                    in = -1;
                }
                continue;
            }
            for (Stream& s : streams) {
                if (s.fd != fds[k].fd) continue;
                char buffer[65536];
                ssize_t got = read(s.fd, buffer, sizeof buffer);
                if (got > 0) {
                    s.text->append(buffer, static_cast<std::size_t>(got));
                    if (s.fd == master && run.console == Console::HungUp) {
                        close(s.fd);
                        s.fd = -1;
                    }
                } else if (got == 0 || errno != EINTR) {
                    close(s.fd);
                    s.fd = -1;
                }
            }
        }
    }
}

}  // namespace

Outcome runPlor(const Run& run, const std::string& directory) {
    std::signal(SIGPIPE, SIG_IGN);  // the tests' own writes to a pipe plor left
    Pipe out, err, in;
    if (run.standardOutput != StandardOutput::Collected) {
        close(out.write);
        if (run.standardOutput == StandardOutput::Full) {
            out.write = open("/dev/full", O_WRONLY | O_CLOEXEC);
        } else {
            Pipe gone;
            close(gone.read);
            out.write = gone.write;
        }
    }
    if (!run.standardInput) {
        close(in.read);
        in.read = open("/dev/null", O_RDONLY | O_CLOEXEC);
    }

    Command command(run);
    Outcome outcome;
    pid_t child;
    int master = -1;
    if (run.console != Console::Absent) {
        // Output post-processing off, so that the terminal passes line ends
        // through as plor wrote them. Typed text needs the terminal's line
        // editing, where Ctrl-D ends the input; echo is off so that only
        // plor's output comes back.
        termios settings{};
        if (run.typed) {
            settings.c_iflag = ICRNL;
            settings.c_lflag = ICANON | ISIG;
            settings.c_cflag = CS8 | CREAD;
            cfsetspeed(&settings, B38400);
            settings.c_cc[VEOF] = 4;
            settings.c_cc[VINTR] = 3;
            settings.c_cc[VMIN] = 1;
        } else {
            cfmakeraw(&settings);
            settings.c_oflag &= static_cast<tcflag_t>(~OPOST);
        }
        child = forkpty(&master, nullptr, &settings, nullptr);
    } else {
        child = fork();
        if (child == 0) setsid();
    }
    if (child < 0) std::abort();
    if (child == 0) {
        // A hang-up must show as failed writes, not end plor at once.
        if (run.console == Console::HungUp) std::signal(SIGHUP, SIG_IGN);
        std::signal(SIGPIPE, SIG_DFL);
        execPlor(run, command, directory, in.read, out.write, err.write);
    }

    close(out.write);
    close(err.write);
    close(in.read);
    if (!run.standardInput) {
        close(in.write);
        in.write = -1;
    }
    int outRead = run.standardOutput == StandardOutput::Collected ? out.read : -1;
    if (outRead < 0) close(out.read);
    // Written as plor reads, never blocking: plor may be waiting for its
    // own output to be read.
    if (in.write >= 0) fcntl(in.write, F_SETFL, O_NONBLOCK);
    if (run.typed && master >= 0 &&
        write(master, run.typed->data(), run.typed->size()) != static_cast<ssize_t>(run.typed->size()))
        std::abort();
    collect(run, child, master, outRead, err.read, in.write, outcome);

    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {}
    if (WIFEXITED(status)) outcome.exitStatus = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) outcome.signal = WTERMSIG(status);
    return outcome;
}

Outcome runPlor(const std::vector<std::string>& arguments, const std::string& directory, Console console,
                StandardOutput standardOutput) {
    Run run;
    run.arguments = arguments;
    run.console = console;
    run.standardOutput = standardOutput;
    Outcome outcome = runPlor(run, directory);
    return outcome;
}

}  // namespace plor::test
