#pragma once

#include "level/CellLayer.h"

#include <array>
#include <cstdint>
#include <string>

// The parameters New uses. The editor never changes them.
struct NewLevelParameters {
    int width = 32;
    int height = 32;
    std::string tileMapPath = "tilemap.bmp";
};

// The one level the editor holds. Default construction gives the start-up
// state: no level (isOpen false, both layers unallocated).
struct LevelData {
    static constexpr int kStringCount = 32;
    static constexpr int kScriptCount = 16;
    // Slots 0..14 are shown, validated and exported; slot 15 is only stored.
    static constexpr int kEditableScriptCount = 15;

    std::int32_t width = 0;
    std::int32_t height = 0;
    std::array<std::uint8_t, 4> playersAllowed{1, 0, 0, 0};
    CellLayer background;
    CellLayer foreground;
    std::string title;
    std::string description;
    std::string filePath;
    std::string tileMapPath;
    std::array<std::string, kStringCount> strings;
    std::array<std::string, kScriptCount> scripts;
    bool isOpen = false;
    bool isModified = false;

    // Replaces both layers with all-zero layers of the given size. Throws
    // std::bad_alloc when they cannot be had; the level is then unchanged.
    void AllocateLayers(int newWidth, int newHeight);
    // Releases both layers.
    void FreeLayers();

    // Turns this into the level New creates: 32 x 32 zero cells, the default
    // title and description, empty strings and script slots 0..14 (slot 15
    // is kept), players 1, 0, 0, 0, open and modified, no file path. Out of
    // memory, it throws std::bad_alloc and leaves the level as it was.
    void ApplyNewLevel(const NewLevelParameters& parameters);
};
