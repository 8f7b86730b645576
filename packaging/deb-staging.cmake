# Runs inside CPack on the staged tree: compresses the manual page and adds
# the compressed changelog beside the copyright file.
if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()
file(GLOB_RECURSE staged "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*")
set(staged_pages ${staged})
list(FILTER staged_pages INCLUDE REGEX "/man1/plor\\.1$")
foreach(page IN LISTS staged_pages)
  execute_process(COMMAND gzip -9nf "${page}" COMMAND_ERROR_IS_FATAL ANY)
endforeach()
set(staged_copyright ${staged})
list(FILTER staged_copyright INCLUDE REGEX "/doc/plor/copyright$")
foreach(copyright IN LISTS staged_copyright)
  get_filename_component(docdir "${copyright}" DIRECTORY)
  execute_process(COMMAND gzip -9nc "${PLOR_DEB_CHANGELOG}"
    OUTPUT_FILE "${docdir}/changelog.gz" COMMAND_ERROR_IS_FATAL ANY)
endforeach()
