#pragma once

#include "level/LevelData.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

// The parts of a level that are not cells, as the level dialogs edit them.
struct LevelTexts {
    std::string title;
    std::string description;
    std::array<std::uint8_t, 4> playersAllowed{};
    std::array<std::string, LevelData::kStringCount> strings;
    std::array<std::string, LevelData::kScriptCount> scripts;

    static LevelTexts Of(const LevelData& level);
    void ApplyTo(LevelData& level) const;
    std::size_t ByteSize() const;
    bool operator==(const LevelTexts&) const = default;
};
