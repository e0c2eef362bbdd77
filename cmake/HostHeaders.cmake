# The Windows build (cmake/mingw-w64-x86_64.cmake): nlohmann-json and CLI11
# are header-only, so their Debian headers serve the cross compiler too,
# through a folder of their own (the rest of /usr/include is Linux's and
# must stay out of sight).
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
