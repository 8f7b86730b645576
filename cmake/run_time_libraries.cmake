# Libraries of the system that plor loads by their sonames when a job first
# needs them (base/shared_library.hpp): the build takes their headers and
# their sonames, and the Debian package names their packages in Depends,
# since dpkg-shlibdeps cannot see a library loaded by name.

# The soname of a shared library file, read from its dynamic section.
function(plor_soname variable library)
  set(${variable} "" PARENT_SCOPE)
  if(NOT library OR NOT CMAKE_OBJDUMP)
    return()
  endif()
  execute_process(COMMAND ${CMAKE_OBJDUMP} -p ${library} OUTPUT_VARIABLE dump ERROR_QUIET)
  if(dump MATCHES "SONAME +([^ \n]+)")
    set(${variable} "${CMAKE_MATCH_1}" PARENT_SCOPE)
  endif()
endfunction()

# The Debian package that holds a library file, for the package's Depends:
# the libraries are loaded by name at run time, where dpkg-shlibdeps cannot
# see them.
function(plor_package_of library)
  find_program(PLOR_DPKG_QUERY dpkg-query)
  if(NOT PLOR_DPKG_QUERY)
    return()
  endif()
  file(REAL_PATH "${library}" file)
  execute_process(COMMAND ${PLOR_DPKG_QUERY} -S "${file}" OUTPUT_VARIABLE owner ERROR_QUIET)
  if(owner MATCHES "^([^:, ]+)")
    set_property(GLOBAL APPEND PROPERTY PLOR_LOADED_PACKAGES "${CMAKE_MATCH_1}")
  endif()
endfunction()


# plor_run_time_library(TARGET MODULE SOURCE FALLBACK WANTED MISSING): builds
# SOURCE into TARGET with MODULE's headers and its soname as
# PLOR_<MODULE>_SONAME when WANTED is true and pkg-config finds MODULE with
# a soname, and names its package for the .deb; else builds FALLBACK and
# says MISSING.
function(plor_run_time_library target module source fallback wanted missing)
  string(TOUPPER "${module}" name)
  if(wanted)
    find_package(PkgConfig)
    if(PkgConfig_FOUND)
      pkg_check_modules(PLOR_${name} QUIET ${module})
    endif()
  endif()
  if(wanted AND PLOR_${name}_FOUND)
    list(GET PLOR_${name}_LINK_LIBRARIES 0 library)
    plor_soname(soname "${library}")
    if(soname)
      target_sources(${target} PRIVATE ${source})
      target_include_directories(${target} SYSTEM PRIVATE ${PLOR_${name}_INCLUDE_DIRS})
      target_compile_definitions(${target} PRIVATE PLOR_${name}_SONAME="${soname}")
      plor_package_of("${library}")
      return()
    endif()
  endif()
  target_sources(${target} PRIVATE ${fallback})
  message(STATUS "plor: ${missing}")
endfunction()
