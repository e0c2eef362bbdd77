# The Windows build (cmake/mingw-w64-x86_64.cmake): the core and
# tesselc.exe, the core tests under Wine, and a ZIP of the program with the
# README and the manual page as text. Qt is not there for Windows, so the
# editor and tesselc render are left out.
set(TESSEL_GUI OFF)

add_subdirectory(cli)

if(BUILD_TESTING)
  add_subdirectory(tests/windows)
endif()

# The ZIP: `cpack` in the build folder gives tessel-VERSION-win64.zip with
# tesselc.exe, the README and the manual page as plain text.
find_program(TESSEL_GROFF groff)
set(TESSEL_MAN_TEXT ${CMAKE_BINARY_DIR}/tesselc.txt)
add_custom_command(OUTPUT ${TESSEL_MAN_TEXT}
  COMMAND sh -c "GROFF_NO_SGR=1 '${TESSEL_GROFF}' -man -Tascii -P-cbou '${PROJECT_SOURCE_DIR}/docs/man/tesselc.1' | sed 's/$/\\r/' > '${TESSEL_MAN_TEXT}'"
  DEPENDS ${PROJECT_SOURCE_DIR}/docs/man/tesselc.1 VERBATIM)
add_custom_target(tesselc_manual_text ALL DEPENDS ${TESSEL_MAN_TEXT})
install(TARGETS tesselc RUNTIME DESTINATION .)
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION .)
install(FILES ${TESSEL_MAN_TEXT} DESTINATION .)
set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME tesselc)
set(CPACK_SYSTEM_NAME win64)
set(CPACK_STRIP_FILES ON)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
include(CPack)
