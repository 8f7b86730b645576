// The new files of a run on POSIX systems: names that no file is likely to
// have, and their removal by any signal that would end plor while they
// stand. The output files (platform_posix.cpp) make and claim them.
#pragma once

#include <signal.h>

#include <cstddef>
#include <string>

namespace plor {

/// The longest path name a link or a new file's name may have here.
inline constexpr std::size_t MaxNameBytes = 4096;

/// A name for a new file in `folder`: `.plor-` and eight letters from the
/// process, the time and a count. Creating it exclusively makes sure.
std::string newFileName(const std::string& folder);

/// Keeps `name` to be removed if a signal ends plor; the slot kept, or -1
/// when every slot is taken (the output is then written in place).
int claimNewFileSlot(const std::string& name);
/// The new file of `slot` is gone or renamed: a signal leaves it alone.
void releaseNewFileSlot(int slot);

/// Holds the caught signals while it stands, for a step that must not be
/// left half done (the copy into a file with other links): one that comes
/// meanwhile ends plor once the step is over.
class SignalsHeld {
public:
    SignalsHeld();
    ~SignalsHeld();
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;

private:
    sigset_t before_;
};

/// Handles every catchable signal that would end plor, from the first new
/// file on; signals ignored at start stay ignored.
void catchSignals();

}  // namespace plor
