// The math library, loaded on the first call of one of its functions rather
// than when plor starts. Mapping libm at start costs about 90 microseconds
// on a virtual machine, where the whole start of a report on a short text
// is about a millisecond; the report calls none of its functions, and the
// jobs that do (recording, decoding, composing) run far longer than the
// load.
//
// The link turns each call of a function listed below into a call of its
// __wrap_ name (ld's --wrap, one for each row, read from this file by
// app/CMakeLists.txt). The first such call binds every function of the list
// from libm itself, so each result is the very one libm gives. A function
// of libm used anew needs a row here: until it has one, libm is mapped at
// start again, which the test of plor's needed libraries tells.
#include <gnu/lib-names.h>

#include <cstdio>
#include <cstdlib>

#include "app/math_on_demand.hpp"
#include "base/shared_library.hpp"

namespace {

__extension__ typedef __complex__ double ComplexDouble;

// Each row: the result, the name, the parameters and the arguments as they
// are passed on.
#define PLOR_MATH_FUNCTIONS(X)                                                   \
    X(double, atan2, (double y, double x), (y, x))                               \
    X(double, cabs, (ComplexDouble z), (z))                                      \
    X(double, cos, (double x), (x))                                              \
    X(double, exp, (double x), (x))                                              \
    X(double, fmod, (double x, double y), (x, y))                                \
    X(long long, llround, (double x), (x))                                       \
    X(double, log, (double x), (x))                                              \
    X(long, lround, (double x), (x))                                             \
    X(double, round, (double x), (x))                                            \
    X(void, sincos, (double x, double* sine, double* cosine), (x, sine, cosine)) \
    X(double, sqrt, (double x), (x))

#define PLOR_MATH_POINTER(result, name, parameters, arguments) result(*name) parameters = nullptr;
#define PLOR_MATH_BIND(result, name, parameters, arguments) bind(functions.name, #name);

struct MathFunctions {
    PLOR_MATH_FUNCTIONS(PLOR_MATH_POINTER)
};

// libm belongs to the C library itself, so it is always there; it fails
// to load only when the run may open no more files (ulimit -n), which a job
// that computes learns before it opens anything, from mathLibraryLoads.
const MathFunctions* boundMath() {
    static const plor::SharedLibrary libm(LIBM_SO);
    static const MathFunctions* const bound =
        plor::bindFunctions<MathFunctions>([](MathFunctions& functions, plor::FunctionBinder& bind) {
            bind.from(libm);
            PLOR_MATH_FUNCTIONS(PLOR_MATH_BIND)
        });
    return bound;
}

// Should it fail all the same at a first call, plor cannot compute and
// stops, and the handler of SIGABRT removes any new file it has made.
const MathFunctions& math() {
    const MathFunctions* bound = boundMath();
    if (bound == nullptr) {
        std::fputs("plor: the math library " LIBM_SO " could not be loaded.\n", stderr);
        std::abort();
    }
    return *bound;
}

}  // namespace

bool plor::mathLibraryLoads() { return boundMath() != nullptr; }

#define PLOR_MATH_WRAPPER(result, name, parameters, arguments) \
    extern "C" result __wrap_##name parameters;                \
    extern "C" result __wrap_##name parameters { return math().name arguments; }

PLOR_MATH_FUNCTIONS(PLOR_MATH_WRAPPER)
