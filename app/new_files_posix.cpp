// The new files' names, and the handler that removes them when a signal
// ends plor, with async-signal-safe calls only.
#include "app/new_files.hpp"

#include <signal.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <ctime>

namespace plor {
namespace {

// The new files that a signal must remove, one slot an output: a name is
// written while its slot is marked empty, and only then marked, so that a
// handler never reads half a name. Only async-signal-safe calls use them.
// A run of more outputs than slots writes the others in place.
constexpr int MaxNewFiles = 8;
char newFileOnSignal[MaxNewFiles][MaxNameBytes];
volatile std::sig_atomic_t haveNewFile[MaxNewFiles] = {};

// Every signal whose default action ends the process and that can be
// caught. SIGPIPE and SIGXFSZ are ignored instead, so that the write fails
// and is told; SIGTRAP is left to debuggers. The real-time signals, which
// only a program that means them sends, keep their default.
constexpr int CaughtSignals[] = {
    SIGHUP,    SIGINT,  SIGQUIT, SIGTERM, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM,
    SIGPROF,   SIGXCPU, SIGABRT, SIGBUS,  SIGFPE,  SIGILL,  SIGSEGV, SIGSYS,
#ifdef SIGPOLL
    SIGPOLL,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
};

// Removes the new files and ends plor by the signal, as it would have ended
// without the handler: SA_RESETHAND has put the default back, and the signal
// raised again arrives once the handler returns.
void removeNewFiles(int signal) {
    for (int k = 0; k < MaxNewFiles; ++k)
        if (haveNewFile[k]) unlink(newFileOnSignal[k]);
    raise(signal);
}

}  // namespace

std::string newFileName(const std::string& folder) {
    static unsigned count = 0;
    unsigned long long mix = static_cast<unsigned long long>(std::time(nullptr)) * 2654435761u;
    mix ^= static_cast<unsigned long long>(std::clock()) << 20;
    mix ^= static_cast<unsigned long long>(getpid());
    mix += ++count * 0x9E3779B97F4A7C15ull;
    static constexpr char Digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    std::string name = folder + "/.plor-";
    for (int k = 0; k < 8; ++k, mix /= 36) name += Digits[mix % 36];
    return name;
}

// Handles the caught signals from the first new file on, for the rest of
// the run: once no new file is left the handler only ends plor as the
// default would, so it is never taken down again. A signal that was ignored
// when plor started (nohup, trap '' TERM) is put back to ignored while all
// are held, and setting it ignored discards one that came meanwhile.
void catchSignals() {
    static bool caught = false;
    if (caught) return;
    caught = true;
    struct sigaction action {};
    action.sa_handler = removeNewFiles;
    sigemptyset(&action.sa_mask);
    for (int signal : CaughtSignals) sigaddset(&action.sa_mask, signal);
    action.sa_flags = static_cast<int>(SA_RESETHAND);
    sigset_t before;
    sigprocmask(SIG_BLOCK, &action.sa_mask, &before);
    for (int signal : CaughtSignals) {
        struct sigaction previous;
        if (sigaction(signal, &action, &previous) == 0 && previous.sa_handler == SIG_IGN)
            sigaction(signal, &previous, nullptr);
    }
    sigprocmask(SIG_SETMASK, &before, nullptr);
}

SignalsHeld::SignalsHeld() {
    sigset_t caught;
    sigemptyset(&caught);
    for (int signal : CaughtSignals) sigaddset(&caught, signal);
    sigprocmask(SIG_BLOCK, &caught, &before_);
}

SignalsHeld::~SignalsHeld() { sigprocmask(SIG_SETMASK, &before_, nullptr); }

int claimNewFileSlot(const std::string& name) {
    if (name.size() >= MaxNameBytes) return -1;
    for (int k = 0; k < MaxNewFiles; ++k) {
        if (haveNewFile[k]) continue;
        std::memcpy(newFileOnSignal[k], name.c_str(), name.size() + 1);
        haveNewFile[k] = 1;
        return k;
    }
    return -1;
}

void releaseNewFileSlot(int slot) {
    if (slot >= 0) haveNewFile[slot] = 0;
}

}  // namespace plor
