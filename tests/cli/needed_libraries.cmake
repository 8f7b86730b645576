# plor maps only the C library when it starts: the C++ runtime is linked in,
# and every other library (libm, the encoders, the reader of audio, cairo)
# is loaded when a job first calls it, so that a report on a short text
# starts as fast as cat. A library needed at start shows as NEEDED here.
#   cmake -DPROGRAM=plor -DOBJDUMP=objdump -P needed_libraries.cmake
execute_process(COMMAND ${OBJDUMP} -p ${PROGRAM} OUTPUT_VARIABLE dump RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "${OBJDUMP} could not read ${PROGRAM}")
endif()
string(REGEX MATCHALL "NEEDED +[^\n]+" needed "${dump}")
set(others "")
foreach(entry IN LISTS needed)
  string(REGEX REPLACE "NEEDED +" "" library "${entry}")
  if(NOT library MATCHES "^(libc\\.so\\.[0-9]+|ld-linux[-a-z0-9_]*\\.so\\.[0-9]+)$")
    list(APPEND others "${library}")
  endif()
endforeach()
if(NOT needed)
  message(FATAL_ERROR "no NEEDED entries found in ${PROGRAM}: is it dynamically linked?")
endif()
if(others)
  message(FATAL_ERROR "plor maps at start more than the C library: ${others}")
endif()
