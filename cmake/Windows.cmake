# The Windows build (cmake/mingw-w64-x86_64.cmake): the core and
# tesselc.exe, the core tests under Wine, and a ZIP of the program with the
# README and the manual page as text. Qt is not there for Windows, so the
# editor and tesselc render are left out.
set(TESSEL_GUI OFF)

# nlohmann-json and CLI11 are header-only: their Debian headers serve the
# cross compiler too, through a folder of their own (the rest of
# /usr/include is Linux's and must stay out of sight).
set(TESSEL_HOST_HEADERS ${CMAKE_BINARY_DIR}/host-headers)
file(MAKE_DIRECTORY ${TESSEL_HOST_HEADERS})
foreach(folder nlohmann CLI)
  if(NOT EXISTS ${TESSEL_HOST_HEADERS}/${folder})
    file(CREATE_LINK /usr/include/${folder} ${TESSEL_HOST_HEADERS}/${folder} SYMBOLIC)
  endif()
endforeach()
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
add_library(CLI11::CLI11 INTERFACE IMPORTED)
foreach(target nlohmann_json::nlohmann_json CLI11::CLI11)
  set_target_properties(${target} PROPERTIES
    INTERFACE_SYSTEM_INCLUDE_DIRECTORIES ${TESSEL_HOST_HEADERS}
    INTERFACE_INCLUDE_DIRECTORIES ${TESSEL_HOST_HEADERS})
endforeach()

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
