/*
 * Turns a cell's two bytes into display words, by fixed tables for the names and by ranges of the
 * element's value. The foreground ranges are tested in ascending order, each test relying on the
 * earlier ones having returned, so their order must hold.
 */
#include "check/ElementNames.h"

#include <array>
#include <string_view>

namespace {

constexpr std::array<std::string_view, 7> kKindNames{"Floor", "Floor line", "Door",  "Wall",
                                                     "Wall top", "Panel",   "Switch"};
// Foreground 5..14, in item order.
constexpr std::array<std::string_view, 10> kItemNames{
    "Banana", "Cyber banana", "Crate", "Marker", "Decoy",
    "Flag",   "Yellow key",   "Red key", "Green key", "Blue key"};
constexpr std::array<std::string_view, 4> kBotNames{"Ant bot", "Bomb bot", "Mortar bot",
                                                    "Gun bot"};
constexpr std::array<std::string_view, 4> kFacingNames{"up", "right", "down", "left"};

constexpr int kFirstPlayer = 1, kFirstItem = 5, kUnused = 15, kFirstBot = 16, kFirstNumber = 32;

} // namespace

std::string ForegroundElementName(std::uint8_t element) {
    if (element == 0)
        return "No element";
    if (element < kFirstItem)
        return "Player " + std::to_string(element - kFirstPlayer + 1) + " start";
    if (element < kUnused)
        return std::string(kItemNames[element - kFirstItem]);
    // Elements from 47 on must leave here, or the last return would go on counting and call 47
    // "Number 16".
    if (element == kUnused || element >= kForegroundElementCount)
        return "Unused";
    if (element < kFirstNumber) {
        // Four facings per bot: element 21 gives 5, so 5 / 4 picks "Bomb bot" and 5 % 4 picks
        // "right".
        const int value = element - kFirstBot;
        return std::string(kBotNames[value / 4]) + ", facing " +
               std::string(kFacingNames[value % 4]);
    }
    return "Number " + std::to_string(element - kFirstNumber + 1);
}

std::string BackgroundKindName(std::uint8_t tile) {
    return tile < kKindNames.size() ? std::string(kKindNames[tile]) : std::string();
}
