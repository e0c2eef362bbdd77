/*
 * Checks the display names of foreground elements and background kinds, pinning some by exact text
 * and testing the rest by rule: distinct names, or a name exactly where a kind exists.
 */
#include "check/ElementNames.h"
#include "check/MapCodes.h"

#include <gtest/gtest.h>

#include <set>

TEST(ElementNames, EveryElementHasItsOwnName) {
    struct Case {
        int element;
        const char* name;
    };
    for (const Case& c : {Case{0, "No element"}, Case{1, "Player 1 start"},
                          Case{4, "Player 4 start"}, Case{5, "Banana"}, Case{11, "Yellow key"},
                          Case{14, "Blue key"}, Case{15, "Unused"}, Case{16, "Ant bot, facing up"},
                          Case{21, "Bomb bot, facing right"}, Case{27, "Mortar bot, facing left"},
                          Case{31, "Gun bot, facing left"}, Case{38, "Number 7"},
                          Case{46, "Number 15"}, Case{47, "Unused"}, Case{255, "Unused"}})
        EXPECT_EQ(ForegroundElementName(std::uint8_t(c.element)), c.name) << c.element;

    std::set<std::string> names;
    // The set drops duplicates, so two elements sharing a name leave it short of the count.
    // Element 47 is "Unused" like 15, so a count above 47 would fail here.
    for (int element = 0; element < kForegroundElementCount; ++element)
        names.insert(ForegroundElementName(std::uint8_t(element)));
    EXPECT_EQ(names.size(), std::size_t(kForegroundElementCount)); // 15 is the one "Unused"
}

// The names follow the cell codes: a tile has a kind name exactly when it
// has a kind.
TEST(ElementNames, BackgroundKindsMatchTheCellCodes) {
    // An int counter can reach 256 and end the loop; a std::uint8_t would wrap from 255 to 0.
    for (int tile = 0; tile < 256; ++tile)
        EXPECT_EQ(BackgroundKindName(std::uint8_t(tile)).empty(),
                  BackgroundKind(std::uint8_t(tile)) < 0)
            << tile;
    // The loop compares only emptiness, so this pins one actual text.
    EXPECT_EQ(BackgroundKindName(4), "Wall top");
}
