/*
 * Copies a level's texts out and back as one value, so that they can be compared, kept and
 * restored together. Of and ApplyTo must cover the same members, or undo would miss a text.
 */
#include "document/LevelTexts.h"

LevelTexts LevelTexts::Of(const LevelData& level) {
    return LevelTexts{level.title, level.description, level.playersAllowed, level.strings,
                      level.scripts};
}

void LevelTexts::ApplyTo(LevelData& level) const {
    level.title = title;
    level.description = description;
    level.playersAllowed = playersAllowed;
    level.strings = strings;
    level.scripts = scripts;
}

// Counts capacity and not length, as that is the memory held.
std::size_t LevelTexts::ByteSize() const {
    std::size_t bytes = sizeof(LevelTexts) + title.capacity() + description.capacity();
    for (const auto& text : strings)
        bytes += text.capacity();
    for (const auto& text : scripts)
        bytes += text.capacity();
    return bytes;
}
