# The Debian package: `cpack -G DEB` in the build tree, or the `deb` package
# preset, gives plor_VERSION_amd64.deb.
set(CPACK_PACKAGE_NAME plor)
set(CPACK_PACKAGE_VENDOR "The plor developers")
set(CPACK_PACKAGE_CONTACT "plor developers <plor@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "compose, check, record, grade and decode Morse code exams")
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The libraries plor loads by name when a job needs them are unseen by
# dpkg-shlibdeps: the build names their packages, and the
# libraries dpkg-shlibdeps finds are added after them.
# So is the font the PDF sheet is drawn in, which it never replaces by
# another (compose/sheet.hpp): a build that writes PDF sheets depends on its
# package.
get_property(PLOR_LOADED_PACKAGES GLOBAL PROPERTY PLOR_LOADED_PACKAGES)
get_property(PLOR_SHEET_FONT_PACKAGES GLOBAL PROPERTY PLOR_SHEET_FONT_PACKAGES)
list(APPEND PLOR_LOADED_PACKAGES ${PLOR_SHEET_FONT_PACKAGES})
list(REMOVE_DUPLICATES PLOR_LOADED_PACKAGES)
list(JOIN PLOR_LOADED_PACKAGES ", " CPACK_DEBIAN_PACKAGE_DEPENDS)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The long description, after the summary line.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "plor is for the people who prepare the texts of Morse code examinations.
Given one text file, it writes a report that echoes every character the
code test sends, folded to capitals, in numbered rows of 25 slots under a
column ruler; says whether the text holds all 43 characters the exam
requires (A-Z, 0-9 and . , / ? - @ $) and, if not, which are there and
which are missing; and gives the test's length in slots and its sending
time at 5, 13 and 20 words per minute.
.
It also composes exam texts in the form of a QSO that hold every
required character, with the examiner's key and the candidate's sheet
(text or PDF); records a text as Morse code audio (WAV, FLAC, Ogg Vorbis,
Opus or MP3), with standard or Farnsworth timing, prosigns and practice
band conditions; grades a session of candidates' copies and quiz answers
by the exam's own rule; decodes Morse audio back to text; and grades a
candidate's keyed sending test.")

# Debian wants the manual page and the changelog compressed, and no
# timestamps in them; this runs on the staged files before they are packed.
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/deb-staging.cmake)
set(PLOR_DEB_CHANGELOG ${CMAKE_CURRENT_LIST_DIR}/debian/changelog)
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_BINARY_DIR}/plor-cpack-config.cmake)
file(WRITE ${CPACK_PROJECT_CONFIG_FILE}
  "set(PLOR_DEB_CHANGELOG \"${PLOR_DEB_CHANGELOG}\")\n"
  "set(PLOR_MANDIR \"${CMAKE_INSTALL_MANDIR}\")\n"
  "set(PLOR_DOCDIR \"${CMAKE_INSTALL_DOCDIR}\")\n")

include(CPack)
