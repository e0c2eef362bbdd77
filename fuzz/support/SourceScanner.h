#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// What a scan of an exported level source found. A source is sound when it
// holds, after comments, nothing but the format's own tokens (identifiers,
// numbers, string literals, the punctuation "{ } [ ] = , ; | ::" and the one
// include line), every string literal ends on its line with only well-formed
// escapes, and the declarations follow the format: the extern declaration,
// closed script arrays, then one level_head initializer with its eight
// parts, and nothing after it.
struct ScannedSource {
    std::string error; // empty when the source is sound; else what and where
    std::string identifier;
    std::vector<std::string> scriptArrays; // array names, in declaration order
    std::vector<std::string> scriptTable;  // the entries of the script table
    std::size_t stringCount = 0;           // literals in the strings part
    std::size_t mapEntries = 0;            // map codes in the map part
};

ScannedSource ScanSource(std::string_view source);
