# Writes a C++ source that holds a file's bytes as an array, for a program
# that needs them without reading the file:
#   cmake -DINPUT=file -DOUTPUT=source.cpp -DSYMBOL=name -P EmbedBytes.cmake
# defines `const unsigned char name[]` and `const std::size_t nameSize`.
file(READ "${INPUT}" hex HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "((0x[0-9a-f][0-9a-f],){16})" "\\1\n" bytes "${bytes}")
get_filename_component(name "${INPUT}" NAME)
file(WRITE "${OUTPUT}.part" "// The bytes of ${name}, written at build time.\n"
  "#include <cstddef>\n"
  "extern const unsigned char ${SYMBOL}[] = {\n${bytes}};\n"
  "extern const std::size_t ${SYMBOL}Size = sizeof ${SYMBOL};\n")
file(RENAME "${OUTPUT}.part" "${OUTPUT}")
