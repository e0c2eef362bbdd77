/*
 * Replaces or releases the level's two layers and resets the level to its new state. ApplyNewLevel
 * goes through AllocateLayers, which keeps the sizes and both layers in step.
 */
#include "level/LevelData.h"

#include <utility>

void LevelData::AllocateLayers(int newWidth, int newHeight) {
    // Both new layers first, so that running out of memory changes nothing.
    CellLayer newBackground(newWidth, newHeight);
    CellLayer newForeground(newWidth, newHeight);
    width = newWidth;
    height = newHeight;
    background = std::move(newBackground);
    foreground = std::move(newForeground);
}

// Leaves width, height and isOpen as they are.
void LevelData::FreeLayers() {
    background.Release();
    foreground.Release();
}

void LevelData::ApplyNewLevel(const NewLevelParameters& parameters) {
    // Comes first, so that a failed layer allocation leaves the old texts and flags in place.
    AllocateLayers(parameters.width, parameters.height);
    title = "New Level";
    description = "New Description";
    filePath.clear();
    tileMapPath = parameters.tileMapPath;
    for (auto& text : strings)
        text.clear();
    for (int slot = 0; slot < kEditableScriptCount; ++slot)
        scripts[slot].clear();
    playersAllowed = {1, 0, 0, 0};
    isOpen = true;
    isModified = true;
}
