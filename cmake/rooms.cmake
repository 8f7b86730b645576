# The rooms of the source tree as libraries. A room's sources find headers
# only under a folder of the build tree that links the room itself and the
# rooms it uses, so that an include of any other room's header fails to
# compile: the arrows between rooms are held by the build, not by review.

# plor_room(TARGET ROOM [USES ROOM...]): TARGET is a library of the folder
# ROOM, which includes its own headers and those of the rooms it uses, and
# links their libraries.
function(plor_room target room)
  cmake_parse_arguments(PARSE_ARGV 2 ROOM "" "" "USES")
  set(view ${PROJECT_BINARY_DIR}/rooms/${room})
  file(MAKE_DIRECTORY ${view})
  foreach(seen IN LISTS room ROOM_USES)
    if(NOT EXISTS ${view}/${seen})
      file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${seen} ${view}/${seen} SYMBOLIC)
    endif()
  endforeach()
  target_include_directories(${target} PUBLIC ${view})
  foreach(used IN LISTS ROOM_USES)
    target_link_libraries(${target} PUBLIC plor_${used})
  endforeach()
endfunction()

# plor_test_program(TARGET SOURCES... LINKS LIBRARY...): a GoogleTest
# program with the tests' support folder, the source tree's path, and its
# tests found by CTest, each with the suite's timeout.
function(plor_test_program target)
  cmake_parse_arguments(PARSE_ARGV 1 TEST "" "" "LINKS")
  add_executable(${target} ${TEST_UNPARSED_ARGUMENTS})
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${target} PRIVATE ${TEST_LINKS} GTest::gtest_main)
  target_compile_definitions(${target} PRIVATE PLOR_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  gtest_discover_tests(${target} PROPERTIES TIMEOUT ${PLOR_TEST_TIMEOUT})
endfunction()
