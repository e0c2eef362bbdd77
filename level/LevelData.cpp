#include "level/LevelData.h"

void LevelData::AllocateLayers(int newWidth, int newHeight) {
    FreeLayers();
    width = newWidth;
    height = newHeight;
    background = CellLayer(newWidth, newHeight);
    foreground = CellLayer(newWidth, newHeight);
}

void LevelData::FreeLayers() {
    background.Release();
    foreground.Release();
}

void LevelData::ApplyNewLevel(const NewLevelParameters& parameters) {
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
