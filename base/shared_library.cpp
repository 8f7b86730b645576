// Loading a library with the dynamic loader of POSIX systems.
#include "base/shared_library.hpp"

#include <dlfcn.h>

namespace plor {

SharedLibrary::SharedLibrary(const char* soname) : handle_(dlopen(soname, RTLD_NOW | RTLD_LOCAL)) {}

void* SharedLibrary::find(const char* name) const { return handle_ != nullptr ? dlsym(handle_, name) : nullptr; }

}  // namespace plor
