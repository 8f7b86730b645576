// A library of the system (an encoder, a reader of audio, a PDF writer),
// loaded when a job first needs it rather than when plor starts: the
// report, which needs none, would otherwise map seven libraries on every
// run, which doubles the start-up of plor on a short text. The libraries
// are the ones the build found, named by their sonames, and stay loaded
// until plor exits.
//
// A user of a library lists the functions it calls once, as an X-macro of
// their names, and that one list both declares its table of functions and
// binds them:
//
//     #define LAME_FUNCTIONS(X) X(lame_init) X(lame_close)
//     struct LameApi { LAME_FUNCTIONS(PLOR_DECLARE_FUNCTION) };
//     const LameApi* lameApi() {
//         static const SharedLibrary lame(PLOR_MP3LAME_SONAME);
//         static const LameApi* const api = bindFunctions<LameApi>([](LameApi& functions, FunctionBinder& bind) {
//             bind.from(lame);
//             LAME_FUNCTIONS(PLOR_BIND)
//         });
//         return api;
//     }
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

/// Binds a table's functions in turn, from the library named last by
/// from(), and remembers whether every one was found: a library that did
/// not load, or lacks one function, leaves the table unusable.
class FunctionBinder {
public:
    void from(const SharedLibrary& library) {
        library_ = &library;
        bound_ = bound_ && library.loaded();
    }

    template <class Function>
    void operator()(Function*& function, const char* name) {
        bound_ = bound_ && library_ != nullptr && library_->bind(function, name);
    }

    bool bound() const { return bound_; }

private:
    const SharedLibrary* library_ = nullptr;
    bool bound_ = true;
};

/// The table `Api` bound by `bindAll(table, binder)`, once, or null when a
/// function could not be found. Each call site has its own table.
template <class Api, class BindAll>
const Api* bindFunctions(BindAll bindAll) {
    static Api functions;
    FunctionBinder binder;
    bindAll(functions, binder);
    return binder.bound() ? &functions : nullptr;
}

}  // namespace plor

/// A member of a table of functions, of the type the library's header
/// declares: one entry of an X-macro list.
#define PLOR_DECLARE_FUNCTION(name) decltype(&::name) name = nullptr;

/// Binds the member `name` of the table `functions` with the FunctionBinder
/// `bind`, the two parameters of bindFunctions' callback: one entry of an
/// X-macro list.
#define PLOR_BIND(name) bind(functions.name, #name);
