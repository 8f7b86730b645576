// The loader of run-time libraries, on the C library every build has: a
// table of functions listed once binds whole, or not at all when the
// library does not load or lacks one of them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "base/shared_library.hpp"

namespace plor {
namespace {

#define STRING_FUNCTIONS(X) X(strlen) X(strcmp)

struct StringApi {
    STRING_FUNCTIONS(PLOR_DECLARE_FUNCTION)
};

TEST(SharedLibrary, BindsEveryFunctionOfAListOnce) {
    static const SharedLibrary libc("libc.so.6");
    ASSERT_TRUE(libc.loaded());
    const StringApi* api = bindFunctions<StringApi>([](StringApi& functions, FunctionBinder& bind) {
        bind.from(libc);
        STRING_FUNCTIONS(PLOR_BIND)
    });
    ASSERT_NE(api, nullptr);
    EXPECT_EQ(api->strlen("plor"), 4U);
    EXPECT_GT(api->strcmp("b", "a"), 0);
}

// One name the library lacks leaves the whole table unbound, even when it
// comes after names that were found; so does a library that never loaded.
TEST(SharedLibrary, AMissingFunctionOrLibraryBindsNothing) {
    static const SharedLibrary libc("libc.so.6");
    static const SharedLibrary absent("libplor-absent.so.0");
    EXPECT_FALSE(absent.loaded());
    struct Api {
        decltype(&::strlen) strlen = nullptr;
        decltype(&::strlen) missing = nullptr;
    };
    const Api* lacking = bindFunctions<Api>([](Api& functions, FunctionBinder& bind) {
        bind.from(libc);
        bind(functions.strlen, "strlen");
        bind(functions.missing, "plor_no_such_function");
    });
    EXPECT_EQ(lacking, nullptr);
    const StringApi* unloaded = bindFunctions<StringApi>([](StringApi& functions, FunctionBinder& bind) {
        bind.from(absent);
        STRING_FUNCTIONS(PLOR_BIND)
    });
    EXPECT_EQ(unloaded, nullptr);
    // A second library that loads does not undo the first one's failure.
    const StringApi* afterAbsent = bindFunctions<StringApi>([](StringApi& functions, FunctionBinder& bind) {
        bind.from(absent);
        bind.from(libc);
        STRING_FUNCTIONS(PLOR_BIND)
    });
    EXPECT_EQ(afterAbsent, nullptr);
}

}  // namespace
}  // namespace plor
