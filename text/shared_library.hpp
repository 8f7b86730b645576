// A library of the system (an encoder, a reader of audio, a PDF writer),
// loaded when a job first needs it rather than when plor starts: the
// report, which needs none, would otherwise map seven libraries on every
// run, which doubles the start-up of plor on a short text. The libraries are the ones the build found,
// named by their sonames, and stay loaded until plor exits.
#pragma once

#include <cstring>

namespace plor {

class SharedLibrary {
public:
    /// Loads the library `soname` (as libmp3lame.so.0); loaded() tells
    /// whether it could be.
    explicit SharedLibrary(const char* soname);

    bool loaded() const { return handle_ != nullptr; }

    /// Points `function` at the library's function `name`, which must have
    /// the type of the header's declaration. False when it has none.
    template <class Function>
    [[nodiscard]] bool bind(Function*& function, const char* name) const {
        void* address = find(name);
        // A function's address comes back as a data pointer; POSIX makes the
        // two the same size and representation.
        static_assert(sizeof(Function*) == sizeof(void*), "function and data pointers differ");
        std::memcpy(&function, &address, sizeof address);
        return address != nullptr;
    }

private:
    void* find(const char* name) const;

    void* handle_;
};

}  // namespace plor
