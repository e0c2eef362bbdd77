#pragma once

#include <cstddef>
#include <cstdint>

// The level file stores each cell as a pair (background byte, foreground
// byte); the layers keep them apart. These two convert between the forms
// for count cells.
void SplitCellPairs(const std::uint8_t* pairs, std::size_t count, std::uint8_t* background,
                    std::uint8_t* foreground);
void JoinCellPairs(const std::uint8_t* background, const std::uint8_t* foreground,
                   std::size_t count, std::uint8_t* pairs);
