// The math library, where it is loaded on the first call of one of its
// functions (math_on_demand_linux.cpp): a job that computes loads it before
// it opens any file, so that a run with no file left to open is told as
// that, never ended by an abort part-way.
#pragma once

namespace plor {

#ifdef PLOR_MATH_ON_DEMAND
/// Loads libm now, if it is not yet; false when it cannot be loaded.
[[nodiscard]] bool mathLibraryLoads();
#else
inline bool mathLibraryLoads() { return true; }
#endif

}  // namespace plor
